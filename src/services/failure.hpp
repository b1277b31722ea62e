// The program's one failure kind. Any service or step that fails throws it; the program flow
// catches it once, at the top, and shows the failure screen. The kind travels with it and is
// shown nowhere on the screen; the detail is the one diagnostic line written to standard
// error after the terminal is restored ("printer socket://host:9100: Device timeout: ...").
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>

namespace envelope {

enum class FailureKind : std::uint8_t {
  // The printer's.
  DeviceUnavailable,
  DeviceTimeout,
  OutOfPaper,
  DeviceFault,
  PermissionDenied,
  DeviceIoError,
  // Other services'.
  InputPastEnd,
  IllegalFunctionCall,
  SettingsFile,
};

// Each kind's text, in the order of the kinds.
inline constexpr const char* kFailureKindTexts[] = {
    "Device unavailable", "Device timeout",         "Out of paper",          "Device fault",  "Permission denied",
    "Device I/O error",   "Input past end of file", "Illegal function call", "Settings file",
};
static_assert(std::size(kFailureKindTexts) == static_cast<std::size_t>(FailureKind::SettingsFile) + 1);

inline const char* KindText(FailureKind kind) { return kFailureKindTexts[static_cast<std::size_t>(kind)]; }

class Failure : public std::runtime_error {
 public:
  explicit Failure(FailureKind kind, std::string detail = {})
      : std::runtime_error(KindText(kind)), kind_(kind), detail_(std::move(detail)) {}
  FailureKind Kind() const { return kind_; }
  // What failed, in words for the user, without the program's name; the kind when none given.
  std::string Detail() const { return detail_.empty() ? KindText(kind_) : detail_; }

 private:
  FailureKind kind_;
  std::string detail_;
};

}  // namespace envelope
