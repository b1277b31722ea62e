#include "platform/printer/byte_write.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <thread>

#include "platform/printer/printer_errno.hpp"
#include "platform/signals/signal_events.hpp"

namespace envelope::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Some printer drivers have no poll support and report every descriptor writable; after such
// a report proved wrong, waiting goes on in small sleeps instead of spinning.
constexpr std::chrono::milliseconds kBusyPause{10};

int CeilMilliseconds(Clock::duration d) {
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(d).count();
  if (ms < 0) return 0;
  return ms > 1'000'000'000 ? 1'000'000'000 : static_cast<int>(ms);
}

// The printer took no byte in the not-ready time; errno names no system error then.
PortStatus NotReady() {
  errno = 0;
  return PortStatus::Timeout;
}

}  // namespace

PortStatus FinishByteWrite(int fd, std::uint8_t byte, ByteCall call, std::chrono::milliseconds notReady,
                           ssize_t written, int error) {
  std::optional<Clock::time_point> deadline;  // set when the printer first takes no byte
  bool pollSaidWritable = false;
  // A resize or a continue while the printer is not ready is repainted at once: the wait
  // wakes up on the signal events too (until a Ctrl-Break is pending; that one is the keyboard's).
  bool watchSignals = SignalEventFd() >= 0;
  for (;; written = WriteOneByte(fd, byte, call), error = errno) {
    if (written == 1) return PortStatus::Ok;
    if (written == 0) error = EAGAIN;  // 0 bytes taken: not ready either
    RepaintIfRequested();
    if (error == EINTR) continue;
    if (error != EAGAIN && error != EWOULDBLOCK) {
      errno = error;  // the caller's reason for the failure
      return StatusFromErrno(error);
    }

    const auto now = Clock::now();
    if (!deadline) deadline = now + notReady;
    if (now >= *deadline) return NotReady();
    if (pollSaidWritable) {
      std::this_thread::sleep_for(std::min<Clock::duration>(kBusyPause, *deadline - now));
      pollSaidWritable = false;
      continue;
    }
    pollfd p[2] = {{fd, POLLOUT, 0}, {SignalEventFd(), POLLIN, 0}};
    int ready;
    for (;;) {
      ready = ::poll(p, watchSignals ? 2 : 1, CeilMilliseconds(*deadline - Clock::now()));
      if (ready < 0 && errno == EINTR) {
        RepaintIfRequested();
        continue;
      }
      if (ready > 0 && watchSignals && p[1].revents != 0) {
        watchSignals = TakeRepaintEventsInWait();
        if (p[0].revents == 0) continue;  // the printer still takes nothing
      }
      break;
    }
    if (ready == 0) return NotReady();
    if (ready < 0) return StatusFromErrno(errno);
    if (p[0].revents & POLLNVAL) return PortStatus::IoError;
    // Writable, or an error or hang-up that the next write reports with its errno. Should the
    // write still find the printer busy, the next wait is a pause rather than another poll.
    pollSaidWritable = true;
  }
}

PortStatus FinishByteWithReason(int fd, std::uint8_t byte, ByteCall call, std::chrono::milliseconds notReady,
                                ssize_t written, int error, std::string& reason) {
  const PortStatus status = FinishByteWrite(fd, byte, call, notReady, written, error);
  if (status != PortStatus::Ok) reason = WriteFailureReason(status, errno, notReady);
  return status;
}

}  // namespace envelope::platform
