// What the LPT1 value names: which kind of printer port, and where.
#pragma once

#include <cstdint>
#include <string>

namespace envelope::platform {

inline constexpr std::uint16_t kAppSocketPort = 9100;

struct PrinterTarget {
  enum class Kind : std::uint8_t {
    DefaultDevice,  // LPT1 unset
    Device,         // a path
    Socket,         // socket://HOST[:PORT]
    File,           // file:PATH
    Invalid,        // a socket:// value that names no host and port
  };
  Kind kind = Kind::DefaultDevice;
  std::string path;  // Device, File
  std::string host;  // Socket (without brackets)
  std::uint16_t port = kAppSocketPort;
};

PrinterTarget ParsePrinterTarget(const char* lpt1Value);

}  // namespace envelope::platform
