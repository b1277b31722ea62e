// What the LPT1 value names: which kind of printer port, and where.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace envelope::platform {

inline constexpr std::uint16_t kAppSocketPort = 9100;
inline constexpr std::uint16_t kIppPort = 631;

struct PrinterTarget {
  enum class Kind : std::uint8_t {
    DefaultDevice,  // LPT1 unset
    Device,         // a path
    Socket,         // socket://HOST[:PORT]
    File,           // file:PATH
    Pdf,            // pdf:PATH[?media=NAME]
    Cups,           // cups:[QUEUE[/INSTANCE]][?format=pcl|pdf|auto][&media=NAME]
    Ipp,            // ipp://HOST[:PORT][/PATH][?media=NAME], ipps://... (TLS)
    Invalid,        // a value that names no printer: `problem` says why
  };
  enum class Format : std::uint8_t { Auto, Pcl, Pdf };  // what a print queue is sent
  Kind kind = Kind::DefaultDevice;
  std::string path;  // Device, File, Pdf; Ipp: the whole printer URI without the query
  std::optional<std::string> media;  // Pdf, Cups, Ipp: the paper NAME (a known one), when given
  std::string host;  // Socket, Ipp (without brackets): a DNS-SD service name for Ipp too
  std::uint16_t port = kAppSocketPort;  // Ipp: kIppPort unless given
  std::string resource;  // Ipp: the printer's path on its host, "/ipp/print" unless given
  bool tls = false;      // Ipp: ipps://
  std::string queue;     // Cups: empty for the user's default destination
  std::string instance;  // Cups
  Format format = Format::Auto;
  std::string problem;  // Invalid: what is wrong with the value ("unknown key colour")
};

PrinterTarget ParsePrinterTarget(const char* lpt1Value);

}  // namespace envelope::platform
