#include "platform/console.hpp"

#include <sys/ioctl.h>
#include <sys/wait.h>

#include <csignal>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "pty_pair.hpp"
#include "seen_display.hpp"

namespace envelope::platform {
namespace {

using namespace std::chrono_literals;
using test::PtyPair;

enum class Std { Terminal, Redirected };

struct StdSetup {
  const char* name;
  Std in;
  Std out;
  bool controllingTerminal;  // the pty is the child's /dev/tty
  bool displayOnTerminal;    // what the console should make of it
};

ScreenImage Picture() {
  ScreenImage image;
  for (Cell& cell : image.cells) cell = {32, 0x17};
  image.At(11, 5) = {'O', 0x17};
  image.At(11, 6) = {'K', 0x17};
  image.cursorRow = 12;
  image.cursorColumn = 1;
  return image;
}

// The program's side: opens the console with standard input and output as `setup` says, then
// does what the parent asks: 'p' present an image, 'w' write to redirected output, 'r' restore.
[[noreturn]] void ConsoleChild(const StdSetup& setup, int slave, int outPipe, int report, int command,
                               int parentsEnd) {
  close(parentsEnd);  // so that the parent closing it ends the child
  setsid();
  if (setup.controllingTerminal) ioctl(slave, TIOCSCTTY, 0);
  const int devNull = open("/dev/null", O_RDWR);
  dup2(setup.in == Std::Terminal ? slave : devNull, STDIN_FILENO);
  dup2(setup.out == Std::Terminal ? slave : outPipe, STDOUT_FILENO);
  setenv("TERM", "xterm-256color", 1);
  setenv("COLORTERM", "truecolor", 1);
  auto console = Console::Open();
  char line[64];
  const int n = std::snprintf(line, sizeof line, "both=%d redirected=%d keys=%d", console->BothAreConsole(),
                              console->RedirectedOutput() != nullptr, console->Keys().IsConsole());
  [[maybe_unused]] ssize_t w = write(report, line, static_cast<std::size_t>(n));
  for (char c = 0; read(command, &c, 1) == 1;) {
    if (c == 'p') console->GetDisplay().Present(Picture());
    if (c == 'w' && console->RedirectedOutput()) console->RedirectedOutput()->Write("bytes\r\n");
    if (c == 'r') {
      console->Restore();
      console->Restore();
    }
    w = write(report, &c, 1);
  }
  _exit(0);
}

class ConsoleTest : public ::testing::TestWithParam<StdSetup> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty_.Ok());
    ASSERT_EQ(pipe2(out_, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(report_, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(command_, O_CLOEXEC), 0);
    before_ = pty_.Modes();
    child_ = fork();
    ASSERT_GE(child_, 0);
    if (child_ == 0) ConsoleChild(GetParam(), pty_.Slave(), out_[1], report_[1], command_[0], command_[1]);
    close(out_[1]);
    out_[1] = -1;
  }
  void TearDown() override {
    close(command_[1]);  // the child ends
    for (int i = 0; i < 500 && waitpid(child_, nullptr, WNOHANG) == 0; ++i) usleep(10000);
    if (kill(child_, SIGKILL) == 0) {
      ADD_FAILURE() << "the child did not end";
      waitpid(child_, nullptr, 0);
    }
    for (int fd : {out_[0], out_[1], report_[0], report_[1], command_[0]}) {
      if (fd >= 0) close(fd);
    }
  }
  std::string Ask(char c) {
    if (write(command_[1], &c, 1) != 1) return "";
    return Report();
  }
  std::string Report() {
    pollfd p{report_[0], POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0) return "";
    char buffer[128];
    const ssize_t n = read(report_[0], buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "";
  }

  PtyPair pty_{kRows, kColumns};
  termios before_{};
  int out_[2] = {-1, -1};
  int report_[2] = {-1, -1};
  int command_[2] = {-1, -1};
  pid_t child_ = -1;
};

TEST_P(ConsoleTest, FindsTheTerminalAndHandsItBack) {
  const StdSetup& setup = GetParam();
  const std::string opened = Report();
  const bool both = setup.in == Std::Terminal && setup.out == Std::Terminal;
  EXPECT_EQ(opened, "both=" + std::to_string(both) + " redirected=" + std::to_string(setup.out == Std::Redirected) +
                        " keys=" + std::to_string(setup.in == Std::Terminal));
  EXPECT_EQ(test::IsRaw(pty_.Modes()), setup.displayOnTerminal);
  EXPECT_EQ(pty_.ReadOutput(), "");  // nothing shown before the first image

  ASSERT_EQ(Ask('p'), "p");
  const std::string drawn = pty_.ReadOutput();
  if (setup.displayOnTerminal) {
    test::SeenDisplay vt(kRows, kColumns);
    vt.Feed(drawn);
    EXPECT_EQ(vt.At(11, 5).code, 'O');
    EXPECT_EQ(vt.At(25, 80).bg, 1);
  } else {
    EXPECT_EQ(drawn, "");
  }

  ASSERT_EQ(Ask('w'), "w");
  if (setup.out == Std::Redirected) {
    EXPECT_EQ(PtyPair::ReadAvailable(out_[0], 50ms), "bytes\r\n");
  }

  ASSERT_EQ(Ask('r'), "r");
  EXPECT_TRUE(test::SameModes(pty_.Modes(), before_));
  const std::string restored = pty_.ReadOutput();
  EXPECT_EQ(restored, setup.displayOnTerminal ? "\x1b[0m\x1b[12H\x1b[?25h" : "");  // once: Restore is idempotent
  if (setup.out == Std::Redirected) {
    EXPECT_EQ(PtyPair::ReadAvailable(out_[0], 20ms), "");  // the display is not there
  }
}

INSTANTIATE_TEST_SUITE_P(
    Setups, ConsoleTest,
    ::testing::Values(StdSetup{"BothTerminal", Std::Terminal, Std::Terminal, true, true},
                      StdSetup{"OutputRedirectedDisplayOnDevTty", Std::Terminal, Std::Redirected, true, true},
                      StdSetup{"InputRedirected", Std::Redirected, Std::Terminal, true, true},
                      StdSetup{"BothRedirectedWithDevTty", Std::Redirected, Std::Redirected, true, true},
                      StdSetup{"NoTerminalAtAll", Std::Redirected, Std::Redirected, false, false}),
    [](const ::testing::TestParamInfo<StdSetup>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace envelope::platform
