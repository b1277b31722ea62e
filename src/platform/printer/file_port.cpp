#include "platform/printer/file_port.hpp"

#include <fcntl.h>

#include <cerrno>
#include <utility>

#include "platform/printer/byte_write.hpp"
#include "platform/printer/printer_errno.hpp"

namespace envelope::platform {

FilePort::FilePort(std::string path, std::chrono::milliseconds notReady)
    : path_(std::move(path)), notReady_(notReady) {}

PortStatus FilePort::Open() {
  SetDirectDescriptor(-1);
  fd_.Reset();
  reason_.clear();
  int fd;
  do {
    // Non-blocking so that a named pipe without a reader fails instead of hanging.
    fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC | O_NONBLOCK, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int error = errno;
    reason_ = SystemReason(error);
    return StatusFromErrno(error);
  }
  fd_ = UniqueFd(fd);
  SetDirectDescriptor(fd);
  return PortStatus::Ok;
}

PortStatus FilePort::WriteByte(std::uint8_t byte) {
  return WriteByteWithReason(fd_.Get(), byte, ByteCall::Write, notReady_, reason_);
}

PortStatus FilePort::FinishByte(std::uint8_t byte, ssize_t written, int error) {
  return FinishByteWithReason(fd_.Get(), byte, ByteCall::Write, notReady_, written, error, reason_);
}

void FilePort::Close() {
  SetDirectDescriptor(-1);
  fd_.Reset();
}

}  // namespace envelope::platform
