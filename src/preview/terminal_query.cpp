#include "preview/terminal_query.hpp"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>

#include "platform/unique_fd.hpp"
#include "platform/write_all.hpp"

namespace envelope::preview {
namespace {

// The terminal and its modes before the exchange, for the signal handlers.
int gQueryFd = -1;
termios gSavedModes{};
bool gAsked = false;  // the terminal was asked something in this run

// The signals that end the program by default, and what was installed for them before.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2};

extern "C" void PutModesBackAndEnd(int signal) {
  if (gQueryFd >= 0) ::tcsetattr(gQueryFd, TCSANOW, &gSavedModes);
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  ::raise(signal);  // ends the program as the signal would have (the handler's mask lifts at return)
}

// The terminal's modes for the time of the exchange; a signal that ends the program meanwhile
// puts them back first.
class QuietMode {
 public:
  explicit QuietMode(int fd) : fd_(fd) {
    if (::tcgetattr(fd_, &saved_) != 0) return;
    gSavedModes = saved_;
    gQueryFd = fd_;
    struct sigaction handler {};
    handler.sa_handler = PutModesBackAndEnd;
    sigemptyset(&handler.sa_mask);
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
      ::sigaction(kEndingSignals[i], nullptr, &previous_[i]);
      if (previous_[i].sa_handler == SIG_DFL) ::sigaction(kEndingSignals[i], &handler, nullptr);
    }
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    quiet.c_cc[VMIN] = 0;
    quiet.c_cc[VTIME] = 0;
    active_ = ::tcsetattr(fd_, TCSANOW, &quiet) == 0;
  }
  ~QuietMode() {
    if (active_) {
      ::tcflush(fd_, TCIFLUSH);  // what came beyond the answer: not for the shell
      ::tcsetattr(fd_, TCSANOW, &saved_);
    }
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) ::sigaction(kEndingSignals[i], &previous_[i], nullptr);
    gQueryFd = -1;
  }
  QuietMode(const QuietMode&) = delete;
  QuietMode& operator=(const QuietMode&) = delete;
  bool Active() const { return active_; }

 private:
  int fd_;
  termios saved_{};
  bool active_ = false;
  struct sigaction previous_[std::size(kEndingSignals)] {};
};

}  // namespace

std::string AskTerminal(std::string_view query, const std::function<bool(std::string_view)>& done,
                        std::chrono::milliseconds wait) {
  platform::UniqueFd tty(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!tty.IsOpen()) return {};
  const QuietMode mode(tty.Get());
  if (!mode.Active()) return {};
  if (!platform::WriteAllToFd(tty.Get(), query.data(), query.size())) return {};
  gAsked = true;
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

void DiscardLateAnswers() {
  if (!gAsked) return;
  const platform::UniqueFd tty(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (tty.IsOpen()) ::tcflush(tty.Get(), TCIFLUSH);
}

}  // namespace envelope::preview
