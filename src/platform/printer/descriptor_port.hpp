// What the ports on a descriptor (a device, a capture file, a network printer) share: the
// descriptor, the reason of the last failure, the not-ready time, and the byte's one write or
// send call, chosen once for the port. A port on a descriptor says how it opens and closes;
// every byte goes out here.
#pragma once

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>

#include "platform/printer/byte_write.hpp"
#include "platform/printer/printer_port.hpp"
#include "platform/printer/printer_wait_watch.hpp"
#include "platform/unique_fd.hpp"

namespace envelope::platform {

class DescriptorPort : public PrinterPort {
 public:
  // One write (or send) call for the byte; only a byte that call did not take goes on to the
  // wait for a busy printer.
  PortStatus WriteByte(std::uint8_t byte) final {
    if (!fd_.IsOpen()) [[unlikely]] return WriteWithoutDescriptor(byte);
    const ssize_t written = WriteOneByte(fd_.Get(), byte, call_);
    if (written == 1) [[likely]] return PortStatus::Ok;
    return FinishByte(byte, written, errno);
  }
  std::string Reason() const override { return reason_; }

 protected:
  DescriptorPort(ByteCall call, std::chrono::milliseconds notReady, PrinterWaitWatch* watch)
      : notReady_(notReady), call_(call), watch_(watch) {}

  // A byte while no descriptor is open. Unless a port opens one here (a network printer
  // connects for its next envelope), the write fails as a write to a closed descriptor.
  virtual PortStatus WriteWithoutDescriptor(std::uint8_t byte);
  // Keeps the reason for the diagnostic line and returns the status.
  PortStatus Refuse(PortStatus status, std::string reason);
  // A failed system call of the open: its status and the system's words.
  PortStatus RefuseWithError(int error);

  UniqueFd fd_;
  std::string reason_;
  std::chrono::milliseconds notReady_;

 private:
  [[gnu::cold]] PortStatus FinishByte(std::uint8_t byte, ssize_t written, int error);

  ByteCall call_;
  PrinterWaitWatch* watch_;
};

}  // namespace envelope::platform
