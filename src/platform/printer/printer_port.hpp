// The printer device behind the line printer channel. A port is opened once, written one byte
// per call, told where each envelope's job ends, and closed; every failure is reported as a
// status, never thrown.
#pragma once

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/signals/signal_events.hpp"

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
  // The job boundary: every byte of one envelope has been written. Ports that spool (a PDF
  // file, a print queue) hand the envelope on here; the others have nothing to do.
  virtual PortStatus EndJob() { return PortStatus::Ok; }
  // The program is about to wait for the user with no key pending: a port that keeps
  // finished envelopes to write out together (a PDF file) writes them now. Sends no byte.
  virtual PortStatus Idle() { return PortStatus::Ok; }
  virtual void Close() = 0;  // sends nothing

  // For the diagnostic line after a failure: what the printer is ("socket://host:9100",
  // "/dev/usb/lp0") and the system's reason for the last failing status ("Connection refused"),
  // empty when the port knows none.
  virtual std::string Describe() const { return {}; }
  virtual std::string Reason() const { return {}; }
  // Lines for standard error once the run is over and the terminal is handed back (each
  // ending in '\n', without the program's name, which the program puts before each), such as
  // where a spooled job went or why an envelope may print wrong; empty for most ports.
  virtual std::string EndOfRunReport() const { return {}; }

  // The channel's way to send one byte. For a port whose bytes each go out in one write (or
  // send) call on a descriptor, that call is made right here, without a virtual call; only a
  // byte the call did not take goes on to the port (FinishByte). Other ports: WriteByte.
  // A resize between two bytes is repainted before the next one goes out.
  PortStatus SendByte(std::uint8_t byte) {
    if (RepaintRequested()) [[unlikely]] RepaintIfRequested();
    if (directFd_ < 0) [[unlikely]] return WriteByte(byte);
    const ssize_t written = directSend_ ? ::send(directFd_, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT)
                                        : ::write(directFd_, &byte, 1);
    if (written == 1) [[likely]] return PortStatus::Ok;
    return FinishByte(byte, written, errno);
  }

 protected:
  // Called by a port's Open once its descriptor is ready (`send`: a socket, written without
  // SIGPIPE) and by its Close; -1: no descriptor, every byte through WriteByte.
  void SetDirectDescriptor(int fd, bool send = false) {
    directFd_ = fd;
    directSend_ = send;
  }
  // The rest of a byte's write after the direct call did not take it: `written` and `error`
  // are that call's result and errno. Must not repeat a write that failed. Only ports that set
  // a direct descriptor are asked.
  virtual PortStatus FinishByte(std::uint8_t, ssize_t, int) { return PortStatus::IoError; }

 private:
  int directFd_ = -1;
  bool directSend_ = false;
};

}  // namespace envelope::platform
