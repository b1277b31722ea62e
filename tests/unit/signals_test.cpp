#include "platform/signals/signals.hpp"

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "platform/signals/signal_events.hpp"
#include "platform/terminal/terminal.hpp"
#include "pty_pair.hpp"

namespace envelope::platform {
namespace {

using namespace std::chrono_literals;
using test::PtyPair;

constexpr const char* kRestoreBytes = "\x1b[0m\x1b[12H\x1b[?25h";

// The program's side, in a child process of its own group: the pty raw, the handlers in place;
// it reports each event it takes ('B' Ctrl-Break, 'R' resized, 'C' continued) and crashes for
// real on 'S' from the parent.
[[noreturn]] void SignalChild(int slave, int report, int command) {
  setpgid(0, 0);  // a group with its parent outside: stops are not discarded
  rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  static Terminal terminal(slave, false);
  static RestoreState state;
  if (!terminal.EnterRawMode()) _exit(2);
  state.SetTerminal(slave, terminal.SavedModes(), terminal.RawModes());
  state.SetRestoreBytes(kRestoreBytes);
  if (!InstallSignalHandlers(&state)) _exit(3);
  [[maybe_unused]] ssize_t n = write(report, "+", 1);
  for (;;) {
    pollfd fds[2] = {{SignalEventFd(), POLLIN, 0}, {command, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents & POLLIN) {
      char c = 0;
      if (read(command, &c, 1) == 1 && c == 'S') {  // a real fault: a write to a page without access
        void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile int*>(page) = 1;
      }
    }
    const SignalEvents events = TakeSignalEvents();
    std::string out(static_cast<std::size_t>(events.ctrlBreaks), 'B');
    if (events.resized) out += 'R';
    if (events.continued) out += 'C';
    if (!out.empty()) n = write(report, out.data(), out.size());
  }
}

class SignalsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty_.Ok());
    ASSERT_EQ(pipe2(report_, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(command_, O_CLOEXEC), 0);
    before_ = pty_.Modes();
    child_ = fork();
    ASSERT_GE(child_, 0);
    if (child_ == 0) SignalChild(pty_.Slave(), report_[1], command_[0]);
    ASSERT_EQ(ReadReport(5s), "+");
    ASSERT_TRUE(test::IsRaw(pty_.Modes()));
  }
  void TearDown() override {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    for (int* fd : {&report_[0], &report_[1], &command_[0], &command_[1]}) {
      if (*fd >= 0) close(*fd);
      *fd = -1;
    }
  }

  // What the child reported within `wait` (returns at its first report).
  std::string ReadReport(std::chrono::milliseconds wait) {
    pollfd p{report_[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(wait.count())) <= 0) return "";
    char buffer[64];
    const ssize_t n = read(report_[0], buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "";
  }

  // Waits for the child to end; its status.
  int Reap() {
    int status = 0;
    waitpid(child_, &status, 0);
    child_ = -1;
    return status;
  }

  PtyPair pty_{25, 80};
  termios before_{};
  int report_[2] = {-1, -1};
  int command_[2] = {-1, -1};
  pid_t child_ = -1;
};

TEST_F(SignalsTest, EndsFromOutsideHandTheTerminalBackThenTakeTheirCourse) {
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT}) {
    SCOPED_TRACE(strsignal(sig));
    if (child_ < 0) SetUp();
    kill(child_, sig);
    const int status = Reap();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_TRUE(test::SameModes(pty_.Modes(), before_));
    EXPECT_EQ(pty_.ReadOutput(), kRestoreBytes);
    TearDown();
  }
}

TEST_F(SignalsTest, RealCrashHandsTheTerminalBack) {
  ASSERT_EQ(write(command_[1], "S", 1), 1);
  const int status = Reap();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;
  EXPECT_TRUE(test::SameModes(pty_.Modes(), before_));
  EXPECT_EQ(pty_.ReadOutput(), kRestoreBytes);
}

TEST_F(SignalsTest, StopHandsBackAndContinueMakesRawAgainAndAsksForARepaint) {
  kill(child_, SIGTSTP);
  int status = 0;
  ASSERT_EQ(waitpid(child_, &status, WUNTRACED), child_);
  ASSERT_TRUE(WIFSTOPPED(status));
  EXPECT_TRUE(test::SameModes(pty_.Modes(), before_));
  EXPECT_EQ(pty_.ReadOutput(), kRestoreBytes);
  kill(child_, SIGCONT);
  EXPECT_EQ(ReadReport(2s), "C");
  EXPECT_TRUE(test::IsRaw(pty_.Modes()));
  // And again: the handler is in place after the first stop.
  kill(child_, SIGTSTP);
  ASSERT_EQ(waitpid(child_, &status, WUNTRACED), child_);
  ASSERT_TRUE(WIFSTOPPED(status));
  EXPECT_FALSE(test::IsRaw(pty_.Modes()));
  kill(child_, SIGCONT);
  EXPECT_EQ(ReadReport(2s), "C");
  EXPECT_TRUE(test::IsRaw(pty_.Modes()));
}

TEST_F(SignalsTest, BreaksResizesAndContinuesArriveAsEvents) {
  kill(child_, SIGINT);
  EXPECT_EQ(ReadReport(2s), "B");
  kill(child_, SIGWINCH);
  EXPECT_EQ(ReadReport(2s), "R");
  kill(child_, SIGCONT);  // a continue without a stop before it
  EXPECT_EQ(ReadReport(2s), "C");
  kill(child_, SIGPIPE);  // ignored
  EXPECT_EQ(ReadReport(100ms), "");
  EXPECT_EQ(waitpid(child_, nullptr, WNOHANG), 0);
  EXPECT_TRUE(test::IsRaw(pty_.Modes()));  // none of them touched the modes
  EXPECT_EQ(pty_.ReadOutput(), "");
}

}  // namespace
}  // namespace envelope::platform

namespace envelope::platform {
namespace {

// Waits outside the keyboard's (the printer's) repaint at once and leave a Ctrl-Break to the
// keyboard: the resize is taken, the break stays pending with the event descriptor readable.
// In a child process, as the handlers stay installed; each failed check is a bit of its status.
TEST(RepaintOutsideTheKeyboard, TakesResizesAndLeavesCtrlBreakPending) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    static RestoreState state;  // no terminal
    if (!InstallSignalHandlers(&state)) _exit(64);
    int repaints = 0;
    SetRepaintAction([&repaints] { ++repaints; });
    int failed = 0;
    if (RepaintRequested()) failed |= 1;
    raise(SIGWINCH);
    if (!RepaintRequested()) failed |= 2;
    RepaintIfRequested();
    RepaintIfRequested();
    if (repaints != 1 || RepaintRequested()) failed |= 4;
    raise(SIGINT);
    raise(SIGWINCH);
    if (TakeRepaintEventsInWait() || repaints != 2) failed |= 8;  // a break pending: stop watching
    pollfd p{SignalEventFd(), POLLIN, 0};
    if (poll(&p, 1, 0) != 1) failed |= 16;  // readable again for the keyboard
    const SignalEvents events = TakeSignalEvents();
    if (events.ctrlBreaks != 1 || events.resized) failed |= 32;
    raise(SIGWINCH);
    if (!TakeRepaintEventsInWait() || repaints != 3 || poll(&p, 1, 0) != 0) failed |= 64;  // nothing left
    SetRepaintAction(nullptr);
    _exit(failed);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "failed checks (bits): " << WEXITSTATUS(status);
}

}  // namespace
}  // namespace envelope::platform
