// Writing all of a run of bytes to a descriptor, unbuffered.
#pragma once

#include <cstddef>

namespace envelope::platform {

// Writes all of `bytes` to `fd`, going on after EINTR, short writes and (for a descriptor shared
// with a non-blocking reader) EAGAIN. False when the descriptor refuses. Async-signal-safe.
bool WriteAllToFd(int fd, const char* bytes, std::size_t size);

}  // namespace envelope::platform
