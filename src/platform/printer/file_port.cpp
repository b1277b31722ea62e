#include "platform/printer/file_port.hpp"

#include <fcntl.h>

#include <cerrno>
#include <utility>

#include "platform/printer/printer_errno.hpp"

namespace envelope::platform {

FilePort::FilePort(std::string path, std::chrono::milliseconds notReady, PrinterWaitWatch* watch)
    : DescriptorPort(ByteCall::Write, notReady, watch), path_(std::move(path)) {}

PortStatus FilePort::Open() {
  fd_.Reset();
  reason_.clear();
  int fd;
  do {
    // Non-blocking so that a named pipe without a reader fails instead of hanging.
    fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC | O_NONBLOCK, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return RefuseWithError(errno);
  fd_ = UniqueFd(fd);
  return PortStatus::Ok;
}

void FilePort::Close() { fd_.Reset(); }

}  // namespace envelope::platform
