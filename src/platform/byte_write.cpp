#include "platform/byte_write.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <thread>

#include "platform/printer_errno.hpp"

namespace envelope::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Some printer drivers have no poll support and report every descriptor writable; after such
// a report proved wrong, waiting goes on in small sleeps instead of spinning.
constexpr std::chrono::milliseconds kBusyPause{10};

ssize_t OneByte(int fd, const std::uint8_t& byte, ByteCall call) {
  if (call == ByteCall::Send) return ::send(fd, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
  return ::write(fd, &byte, 1);
}

int CeilMilliseconds(Clock::duration d) {
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(d).count();
  return ms > 1'000'000'000 ? 1'000'000'000 : static_cast<int>(ms);
}

}  // namespace

PortStatus WriteByteWhenReady(int fd, std::uint8_t byte, ByteCall call, std::chrono::milliseconds notReady) {
  std::optional<Clock::time_point> deadline;  // set when the printer first takes no byte
  bool pollSaidWritable = false;
  for (;;) {
    const ssize_t written = OneByte(fd, byte, call);
    if (written == 1) return PortStatus::Ok;
    const int error = written < 0 ? errno : EAGAIN;  // 0 bytes taken: not ready either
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
    const int ready = ::poll(&p, 1, CeilMilliseconds(*deadline - now));
    if (ready == 0) return PortStatus::Timeout;
    if (ready < 0) {
      if (errno == EINTR) continue;
      return StatusFromErrno(errno);
    }
    if (p.revents & POLLNVAL) return PortStatus::IoError;
    // Writable, or an error or hang-up that the next write reports with its errno. Should the
    // write still find the printer busy, the next wait is a pause rather than another poll.
    pollSaidWritable = true;
  }
}

}  // namespace envelope::platform
