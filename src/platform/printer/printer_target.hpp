// What the LPT1 value names: which kind of printer port, and where.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace envelope::platform {

inline constexpr std::uint16_t kAppSocketPort = 9100;

struct PrinterTarget {
  enum class Kind : std::uint8_t {
    DefaultDevice,  // LPT1 unset
    Device,         // a path
    Socket,         // socket://HOST[:PORT]
    File,           // file:PATH
    Pdf,            // pdf:PATH[?media=NAME]
    Invalid,        // a socket:// value that names no host and port
  };
  Kind kind = Kind::DefaultDevice;
  std::string path;  // Device, File, Pdf
  std::optional<std::string> media;  // Pdf: the paper NAME, when given
  std::string host;  // Socket (without brackets)
  std::uint16_t port = kAppSocketPort;
};

PrinterTarget ParsePrinterTarget(const char* lpt1Value);

}  // namespace envelope::platform
