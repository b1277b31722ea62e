// The program's one failure kind. Any service or step that fails throws it; the program flow
// catches it once, at the top, and shows the failure screen. The kind text travels with it
// but is shown nowhere.
#pragma once

#include <stdexcept>
#include <string>

namespace envelope {

class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& kind) : std::runtime_error(kind) {}
  std::string Kind() const { return what(); }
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
