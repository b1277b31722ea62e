// Writes one byte to a printer descriptor opened non-blocking. While the printer takes no byte
// the call waits for it to become writable, up to the not-ready time; the common case is one
// write or send call per byte and nothing else.
#pragma once

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>

#include "platform/printer/printer_port.hpp"

namespace envelope::platform {

enum class ByteCall : std::uint8_t { Write, Send };  // Send: a socket, without SIGPIPE

// One write or send call for the byte, without SIGPIPE and without blocking.
inline ssize_t WriteOneByte(int fd, const std::uint8_t& byte, ByteCall call) {
  if (call == ByteCall::Send) return ::send(fd, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
  return ::write(fd, &byte, 1);
}

// The rest of a byte's write after the first call did not take it: `written` and `error` are
// that call's result and errno. Waits while the printer is not ready; never repeats a write
// that failed.
PortStatus FinishByteWrite(int fd, std::uint8_t byte, ByteCall call, std::chrono::milliseconds notReady,
                           ssize_t written, int error);

// FinishByteWrite for a port, which keeps the reason of a failure (the system's words, or the
// not-ready time) for its diagnostic line.
PortStatus FinishByteWithReason(int fd, std::uint8_t byte, ByteCall call, std::chrono::milliseconds notReady,
                                ssize_t written, int error, std::string& reason);

// One byte written outside the channel's direct path: the call, then what it did not finish.
inline PortStatus WriteByteWithReason(int fd, std::uint8_t byte, ByteCall call, std::chrono::milliseconds notReady,
                                      std::string& reason) {
  const ssize_t written = WriteOneByte(fd, byte, call);
  if (written == 1) return PortStatus::Ok;
  return FinishByteWithReason(fd, byte, call, notReady, written, errno, reason);
}

}  // namespace envelope::platform
