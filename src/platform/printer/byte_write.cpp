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

}  // namespace

PortStatus FinishByteWrite(int fd, std::uint8_t byte, ByteCall call, std::chrono::milliseconds notReady,
                           ssize_t written, int error) {
  std::optional<Clock::time_point> deadline;  // set when the printer first takes no byte
  bool pollSaidWritable = false;
  for (;; written = WriteOneByte(fd, byte, call), error = errno) {
    if (written == 1) return PortStatus::Ok;
    if (written == 0) error = EAGAIN;  // 0 bytes taken: not ready either
    if (error == EINTR) continue;
    if (error != EAGAIN && error != EWOULDBLOCK) return StatusFromErrno(error);

    const auto now = Clock::now();
    if (!deadline) deadline = now + notReady;
    if (now >= *deadline) return PortStatus::Timeout;
    if (pollSaidWritable) {
      std::this_thread::sleep_for(std::min<Clock::duration>(kBusyPause, *deadline - now));
      pollSaidWritable = false;
      continue;
    }
    pollfd p{fd, POLLOUT, 0};
    int ready;
    while ((ready = ::poll(&p, 1, CeilMilliseconds(*deadline - Clock::now()))) < 0 && errno == EINTR) {
    }
    if (ready == 0) return PortStatus::Timeout;
    if (ready < 0) return StatusFromErrno(errno);
    if (p.revents & POLLNVAL) return PortStatus::IoError;
    // Writable, or an error or hang-up that the next write reports with its errno. Should the
    // write still find the printer busy, the next wait is a pause rather than another poll.
    pollSaidWritable = true;
  }
}

}  // namespace envelope::platform
