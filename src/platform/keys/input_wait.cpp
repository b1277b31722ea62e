/*
 * Wraps poll() and read() so that interruptions stay hidden from the callers and failures reach
 * them as end of input. WaitForInput tells which descriptor to attend to, and ReadAvailable then
 * tells data, nothing and end apart.
 */
#include "platform/keys/input_wait.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace envelope::platform {

InputReady WaitForInput(int inputFd, int signalFd, std::chrono::milliseconds timeout) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    pollfd fds[2] = {{inputFd, POLLIN, 0}, {signalFd, POLLIN, 0}};
    const nfds_t count = signalFd >= 0 ? 2 : 1;
    int waitMs = -1;
    if (timeout.count() >= 0) {
      // Rounded up, so that 0.4 ms left after an interruption waits 1 ms instead of ending early.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      waitMs = left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }
    const int n = poll(fds, count, waitMs);
    if (n < 0) {
      if (errno == EINTR) continue;
      return {true, true, false};  // the descriptor cannot be waited on: let the read fail
    }
    InputReady ready;
    const short trouble = POLLHUP | POLLERR | POLLNVAL;
    ready.input = (fds[0].revents & (POLLIN | trouble)) != 0;
    // Data still unread outranks a hang-up, so the last bytes are read before the end is reported.
    ready.hangup = (fds[0].revents & trouble) != 0 && (fds[0].revents & POLLIN) == 0;
    ready.signals = count == 2 && fds[1].revents != 0;
    return ready;
  }
}

// `limit` must be above zero: a read of no bytes returns 0, which counts as the end.
ReadResult ReadAvailable(int fd, std::string& into, std::size_t limit) {
  const std::size_t old = into.size();
  into.resize(old + limit);
  for (;;) {
    const ssize_t n = read(fd, into.data() + old, limit);
    // Saved at once, before another call can change errno.
    const int error = errno;
    if (n < 0 && error == EINTR) continue;
    into.resize(old + (n > 0 ? static_cast<std::size_t>(n) : 0));
    if (n > 0) return ReadResult::Data;
    if (n < 0 && (error == EAGAIN || error == EWOULDBLOCK)) return ReadResult::Nothing;
    return ReadResult::End;
  }
}

}  // namespace envelope::platform
