#include "preview/terminal_query.hpp"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/unique_fd.hpp"
#include "platform/write_all.hpp"

namespace envelope::preview {
namespace {

// The terminal's modes for the time of the exchange.
class QuietMode {
 public:
  explicit QuietMode(int fd) : fd_(fd) {
    if (::tcgetattr(fd_, &saved_) != 0) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    quiet.c_cc[VMIN] = 0;
    quiet.c_cc[VTIME] = 0;
    active_ = ::tcsetattr(fd_, TCSANOW, &quiet) == 0;
  }
  ~QuietMode() {
    if (active_) ::tcsetattr(fd_, TCSANOW, &saved_);
  }
  QuietMode(const QuietMode&) = delete;
  QuietMode& operator=(const QuietMode&) = delete;
  bool Active() const { return active_; }

 private:
  int fd_;
  termios saved_{};
  bool active_ = false;
};

}  // namespace

std::string AskTerminal(std::string_view query, const std::function<bool(std::string_view)>& done,
                        std::chrono::milliseconds wait) {
  platform::UniqueFd tty(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!tty.IsOpen()) return {};
  const QuietMode mode(tty.Get());
  if (!mode.Active()) return {};
  if (!platform::WriteAllToFd(tty.Get(), query.data(), query.size())) return {};
  std::string answer;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (!done(answer)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{tty.Get(), POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[256];
    const ssize_t n = ::read(tty.Get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  return answer;
}

}  // namespace envelope::preview
