#include "platform/printer/byte_write.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <thread>

#include "platform/printer/printer_errno.hpp"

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

// The printer took no byte in the not-ready time; no system error names that.
constexpr ByteStatus kNotReady{PortStatus::Timeout, 0};

void Handle(PrinterWaitWatch* watch) {
  if (watch != nullptr) watch->Handle();
}

}  // namespace

ByteStatus FinishByteWrite(int fd, std::uint8_t byte, ByteCall call, std::chrono::milliseconds notReady,
                           ssize_t written, int error, PrinterWaitWatch* watch) {
  std::optional<Clock::time_point> deadline;  // set when the printer first takes no byte
  bool pollSaidWritable = false;
  // The program's events are handled at once while the printer is not ready: the wait wakes
  // up on them too (until the watch says to stop).
  const int events = watch != nullptr ? watch->Descriptor() : -1;
  bool watching = events >= 0;
  for (;; written = WriteOneByte(fd, byte, call), error = errno) {
    if (written == 1) return {};
    if (written == 0) error = EAGAIN;  // 0 bytes taken: not ready either
    Handle(watch);
    if (error == EINTR) continue;
    if (error != EAGAIN && error != EWOULDBLOCK) return {StatusFromErrno(error), error};

    const auto now = Clock::now();
    if (!deadline) deadline = now + notReady;
    if (now >= *deadline) return kNotReady;
    if (pollSaidWritable) {
      std::this_thread::sleep_for(std::min<Clock::duration>(kBusyPause, *deadline - now));
      pollSaidWritable = false;
      continue;
    }
    pollfd p[2] = {{fd, POLLOUT, 0}, {events, POLLIN, 0}};
    int ready;
    for (;;) {
      ready = ::poll(p, watching ? 2 : 1, CeilMilliseconds(*deadline - Clock::now()));
      if (ready < 0 && errno == EINTR) {
        Handle(watch);
        continue;
      }
      if (ready > 0 && watching && p[1].revents != 0) {
        watching = watch->TakeEvents();
        if (p[0].revents == 0) continue;  // the printer still takes nothing
      }
      break;
    }
    if (ready == 0) return kNotReady;
    if (ready < 0) return {StatusFromErrno(errno), errno};
    if (p[0].revents & POLLNVAL) return {PortStatus::IoError, EBADF};
    // Writable, or an error or hang-up that the next write reports with its errno. Should the
    // write still find the printer busy, the next wait is a pause rather than another poll.
    pollSaidWritable = true;
  }
}

}  // namespace envelope::platform
