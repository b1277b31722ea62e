// Writes one byte to a printer descriptor opened non-blocking. While the printer takes no byte
// the call waits for it to become writable, up to the not-ready time; the common case is one
// write or send call per byte and nothing else.
#pragma once

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>

#include "platform/printer/printer_port.hpp"
#include "platform/printer/printer_wait_watch.hpp"

namespace envelope::platform {

enum class ByteCall : std::uint8_t { Write, Send };  // Send: a socket, without SIGPIPE

// How one byte's write ended: the port status, and the system's error number behind a failure
// (0 when there is none: the printer took no byte within the not-ready time).
struct ByteStatus {
  PortStatus kind = PortStatus::Ok;
  int systemError = 0;
};

// One write or send call for the byte, without SIGPIPE and without blocking.
inline ssize_t WriteOneByte(int fd, const std::uint8_t& byte, ByteCall call) {
  if (call == ByteCall::Send) return ::send(fd, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
  return ::write(fd, &byte, 1);
}

// The rest of a byte's write after the first call did not take it: `written` and `error` are
// that call's result and errno. Waits while the printer is not ready, watching `watch` too
// when there is one; never repeats a write that failed.
ByteStatus FinishByteWrite(int fd, std::uint8_t byte, ByteCall call, std::chrono::milliseconds notReady,
                           ssize_t written, int error, PrinterWaitWatch* watch);

}  // namespace envelope::platform
