#include "platform/printer/printer_errno.hpp"

#include <cerrno>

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

}  // namespace envelope::platform
