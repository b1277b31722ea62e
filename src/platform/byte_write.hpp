// Writes one byte to a printer descriptor opened non-blocking. While the printer takes no byte
// the call waits for it to become writable, up to the not-ready time; the common case is one
// write or send call per byte and nothing else.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/printer_port.hpp"

namespace envelope::platform {

enum class ByteCall : std::uint8_t { Write, Send };  // Send: a socket, without SIGPIPE

PortStatus WriteByteWhenReady(int fd, std::uint8_t byte, ByteCall call, std::chrono::milliseconds notReady);

}  // namespace envelope::platform
