// The printer device behind the line printer channel. A port is opened once, written one byte
// per call, and closed; every failure is reported as a status, never thrown.
#pragma once

#include <cstdint>
#include <memory>

namespace envelope::platform {

enum class PortStatus : std::uint8_t {
  Ok,
  Unavailable,       // cannot be opened / not a printer / refused without a device condition
  Timeout,           // not ready: accepts no byte in time
  OutOfPaper,
  Fault,             // write fault / off line
  PermissionDenied,  // write protected, sharing or lock violation, busy
  IoError,           // anything else
};

class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  virtual PortStatus Open() = 0;
  virtual PortStatus WriteByte(std::uint8_t byte) = 0;  // exactly one system call per byte
  virtual void Close() = 0;                            // sends nothing
};

}  // namespace envelope::platform
