/*
 * Writes a buffer with plain write calls, moving past what each one accepted until nothing is
 * left; size 0 succeeds without a write.
 */
#include "platform/write_all.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace envelope::platform {

bool WriteAllToFd(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {  // a shared descriptor set non-blocking
        pollfd p{fd, POLLOUT, 0};
        // Waits without a time limit; on an error event the next write reports it.
        if (poll(&p, 1, -1) >= 0 || errno == EINTR) continue;
      }
      return false;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace envelope::platform
