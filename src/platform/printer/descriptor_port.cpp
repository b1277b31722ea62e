#include "platform/printer/descriptor_port.hpp"

#include <utility>

#include "platform/printer/printer_errno.hpp"

namespace envelope::platform {

PortStatus DescriptorPort::WriteWithoutDescriptor(std::uint8_t) { return RefuseWithError(EBADF); }

PortStatus DescriptorPort::Refuse(PortStatus status, std::string reason) {
  reason_ = std::move(reason);
  return status;
}

PortStatus DescriptorPort::RefuseWithError(int error) { return Refuse(StatusFromErrno(error), SystemReason(error)); }

PortStatus DescriptorPort::FinishByte(std::uint8_t byte, ssize_t written, int error) {
  const ByteStatus status = FinishByteWrite(fd_.Get(), byte, call_, notReady_, written, error, watch_);
  if (status.kind != PortStatus::Ok) reason_ = WriteFailureReason(status.kind, status.systemError, notReady_);
  return status.kind;
}

}  // namespace envelope::platform
