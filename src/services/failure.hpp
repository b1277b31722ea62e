// The program's one failure kind. Any service or step that fails throws it; the program flow
// catches it once, at the top, and shows the failure screen. The kind text travels with it and
// is shown nowhere on the screen; the detail is the one diagnostic line written to standard
// error after the terminal is restored ("printer socket://host:9100: Device timeout: ...").
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace envelope {

class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& kind, std::string detail = {})
      : std::runtime_error(kind), detail_(std::move(detail)) {}
  std::string Kind() const { return what(); }
  // What failed, in words for the user, without the program's name; the kind when none given.
  std::string Detail() const { return detail_.empty() ? Kind() : detail_; }

 private:
  std::string detail_;
};

// The printer's failure kinds.
namespace failure_kind {
inline constexpr const char* kDeviceUnavailable = "Device unavailable";
inline constexpr const char* kDeviceTimeout = "Device timeout";
inline constexpr const char* kOutOfPaper = "Out of paper";
inline constexpr const char* kDeviceFault = "Device fault";
inline constexpr const char* kPermissionDenied = "Permission denied";
inline constexpr const char* kDeviceIoError = "Device I/O error";
// Other services.
inline constexpr const char* kInputPastEnd = "Input past end of file";
inline constexpr const char* kIllegalFunctionCall = "Illegal function call";
inline constexpr const char* kSettingsFile = "Settings file";
}  // namespace failure_kind

}  // namespace envelope
