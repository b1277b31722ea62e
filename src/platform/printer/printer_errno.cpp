#include "platform/printer/printer_errno.hpp"

#include <cerrno>
#include <cstring>

namespace envelope::platform {
namespace {

struct ErrnoStatus {
  int error;
  PortStatus status;
};

constexpr ErrnoStatus kStatuses[] = {
    {ENOENT, PortStatus::Unavailable},
    {ENXIO, PortStatus::Unavailable},
    {ENODEV, PortStatus::Unavailable},
    {ECONNREFUSED, PortStatus::Unavailable},
    {EHOSTUNREACH, PortStatus::Unavailable},
    {ENETUNREACH, PortStatus::Unavailable},
    {ENOSPC, PortStatus::OutOfPaper},  // the printer drivers' paper-out
    {EAGAIN, PortStatus::Timeout},
    {EWOULDBLOCK, PortStatus::Timeout},
    {ETIMEDOUT, PortStatus::Timeout},
    {EIO, PortStatus::Fault},  // off line or printer error
    {EACCES, PortStatus::PermissionDenied},
    {EPERM, PortStatus::PermissionDenied},
    {EROFS, PortStatus::PermissionDenied},
    {EBUSY, PortStatus::PermissionDenied},  // another program has the printer
};

}  // namespace

PortStatus StatusFromErrno(int error) {
  for (const auto& entry : kStatuses) {
    if (entry.error == error) return entry.status;
  }
  return PortStatus::IoError;  // EPIPE, ECONNRESET and the rest
}

std::string SystemReason(int error) { return std::strerror(error); }

std::string DurationText(std::chrono::milliseconds duration) {
  const auto ms = duration.count();
  if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
  return std::to_string(ms) + " ms";
}

std::string WriteFailureReason(PortStatus status, int error, std::chrono::milliseconds notReady) {
  // A timed-out connection is the system's own time-out; any other is the not-ready time.
  if (status == PortStatus::Timeout && error != ETIMEDOUT) {
    return "no byte accepted for " + DurationText(notReady);
  }
  return error != 0 ? SystemReason(error) : std::string();
}

}  // namespace envelope::platform
