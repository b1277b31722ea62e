// Signals in the middle of the dialogue: Ctrl-Break sent with kill, crashes, stopping and
// continuing, size changes, and the terminal hanging up. Whatever happens, the terminal gets
// its modes and a visible cursor back, and what was typed and printed stays exact.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e.hpp"
#include "program_on_terminal.hpp"

namespace envelope::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kHitAnyKey = "Hit any key to return to system";

std::string SignalName(int sig) { return std::string("SIG") + sigabbrev_np(sig); }

// ---- Ctrl-Break: kill -INT ----

// At a prompt, SIGINT is Ctrl-Break: "*Break*" after the typed text, the console's question on
// the next row, one key, and the program ends with 0, leaving the screen and printing nothing.
TEST(CtrlBreakByKill, AtAPromptEndsThroughBreakExit) {
  ProgramOnTerminal program;
  ASSERT_TRUE(program.StartAtFirstPrompt());
  PtySession& session = program.Session();
  session.Send("Order Desk\rBox 42\rABC");
  ASSERT_TRUE(session.WaitForText(PromptRow(3), kInputColumn, "ABC"));
  ASSERT_TRUE(session.WaitForQuiet());

  session.Signal(SIGINT);
  ASSERT_TRUE(session.WaitForText(PromptRow(3), kInputColumn + 3, "*Break*"));
  ASSERT_TRUE(session.WaitForText(PromptRow(4), 1, kHitAnyKey));
  EXPECT_EQ(session.WaitForExit(500ms), kStillRunning) << "the program should wait for a key";
  EXPECT_TRUE(InRawMode(session.TermiosNow()));
  EXPECT_EQ(HitAnyKey(session), Exited(0));
  EXPECT_TRUE(TermiosRestored(session));
  EXPECT_EQ(LastCursorVisibility(session.Output()), true);
  EXPECT_EQ(session.Screen().TextAt(PromptRow(2), kInputColumn, 6), "Box 42");  // not cleared
  EXPECT_FALSE(std::filesystem::exists(program.JobFile()));
}

// At a question SIGINT is an ordinary key without a character: the question is asked again.
TEST(CtrlBreakByKill, AtAQuestionOnlyAsksAgain) {
  ProgramOnTerminal program;
  ASSERT_TRUE(program.StartAtFirstPrompt());
  PtySession& session = program.Session();
  session.Send("a\rb\rc\rd\re\r");
  ASSERT_TRUE(session.WaitForText(18, 5, "OK to Print Y/N"));
  ASSERT_TRUE(session.WaitForQuiet());
  session.Signal(SIGINT);
  ASSERT_TRUE(session.WaitForQuiet());
  EXPECT_EQ(session.WaitForExit(100ms), kStillRunning);
  EXPECT_TRUE(InRawMode(session.TermiosNow()));
  session.Send("y");
  ASSERT_TRUE(session.WaitForText(12, 29, " Another Envelope Y/N "));
  EXPECT_EQ(program.Job(), StandardJob({"a", "b", "c", "d", "e"}));
  session.Send("n");
  EXPECT_EQ(session.WaitForExit(), Exited(0));
  EXPECT_TRUE(TermiosRestored(session));
}

// ---- Crashes: SIGSEGV and the others sent with kill stand for one ----

// The crash takes its own course (no core file: the limit is 0 while the test runs), but only
// after the terminal has its modes and a visible cursor back.
class CrashSignal : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    getrlimit(RLIMIT_CORE, &savedCoreLimit_);
    const rlimit none{0, savedCoreLimit_.rlim_max};
    setrlimit(RLIMIT_CORE, &none);
  }
  void TearDown() override { setrlimit(RLIMIT_CORE, &savedCoreLimit_); }

  rlimit savedCoreLimit_{};
};

TEST_P(CrashSignal, HandsTheTerminalBackAndDiesByTheSignal) {
  ProgramOnTerminal program;
  ASSERT_TRUE(program.StartAtFirstPrompt());
  PtySession& session = program.Session();
  session.Send("Smith");
  ASSERT_TRUE(session.WaitForText(PromptRow(1), kInputColumn, "Smith"));
  ASSERT_TRUE(session.WaitForQuiet());

  session.Signal(GetParam());
  EXPECT_EQ(session.WaitForExit(), KilledBy(GetParam()));
  EXPECT_TRUE(TermiosRestored(session));
  EXPECT_EQ(LastCursorVisibility(session.Output()), true);
  EXPECT_TRUE(session.Screen().CursorVisible());
  EXPECT_EQ(session.Screen().Shape(), CursorShape::Block);
}

INSTANTIATE_TEST_SUITE_P(Signals, CrashSignal, ::testing::Values(SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL),
                         [](const auto& info) { return SignalName(info.param); });

// ---- Stop and continue ----

// SIGTSTP hands the terminal back while the program is stopped; SIGCONT takes it again and
// repaints the whole screen over whatever the shell wrote meanwhile; the line goes on.
TEST(StopAndContinue, HandsTheTerminalBackAndRepaintsEverything) {
  ProgramOnTerminal program;
  ASSERT_TRUE(program.StartAtFirstPrompt());
  PtySession& session = program.Session();
  session.Send("Order Desk\rBox");
  ASSERT_TRUE(session.WaitForText(PromptRow(2), kInputColumn, "Box"));
  ASSERT_TRUE(session.WaitForQuiet());
  const std::vector<std::string> text = session.Screen().TextRows();
  const std::vector<std::string> colours = session.Screen().ColourRows();
  const int cursorRow = session.Screen().CursorRow();
  const int cursorCol = session.Screen().CursorCol();

  session.Signal(SIGTSTP);
  ASSERT_TRUE(session.WaitUntil([&] { return session.IsStopped(); }, kDefaultTimeout, "the program to stop"));
  session.Pump(Duration{50});
  EXPECT_TRUE(TermiosRestored(session));
  EXPECT_EQ(LastCursorVisibility(session.Output()), true);
  session.WriteOnTerminal("\x1b[0m\x1b[2J\x1b[H$ jobs\r\n[1]+  Stopped    envelope\r\n$ fg\r\n");

  session.Signal(SIGCONT);
  ASSERT_TRUE(session.WaitUntil([&] { return InRawMode(session.TermiosNow()); }, kDefaultTimeout,
                                "the keyboard in raw mode again"));
  ASSERT_TRUE(session.WaitUntil(
      [&] { return session.Screen().TextRows() == text && session.Screen().ColourRows() == colours; },
      kDefaultTimeout, "the screen as it was before the stop"));
  ASSERT_TRUE(session.WaitForQuiet());
  EXPECT_EQ(session.Screen().CursorRow(), cursorRow);
  EXPECT_EQ(session.Screen().CursorCol(), cursorCol);
  EXPECT_TRUE(session.Screen().CursorVisible());

  session.Send(" 42\r7 Main Street\rRivertown\rNorth Region\ry");
  ASSERT_TRUE(session.WaitForText(12, 29, " Another Envelope Y/N "));
  EXPECT_EQ(program.Job(), StandardJob({"Order Desk", "Box 42", "7 Main Street", "Rivertown", "North Region"}));
  session.Send("n");
  EXPECT_EQ(session.WaitForExit(), Exited(0));
  EXPECT_TRUE(TermiosRestored(session));
}

// ---- Size changes ----

// Larger, smaller and back to 80 x 25 in the middle of a line, typing in between: once back, the
// screen is exactly that of a run without size changes, and so is the printed job.
TEST(SizeChanges, LoseNothingTypedAndLeaveTheJobExact) {
  const std::vector<std::string> keys = {"Order Desk\rBo", "x 4", "2\r7 Main", " Street\rRivertown\r"};
  ProgramOnTerminal reference;
  ASSERT_TRUE(reference.StartAtFirstPrompt());
  for (const std::string& k : keys) reference.Session().Send(k);
  ASSERT_TRUE(reference.WaitForPrompt(5));
  ASSERT_TRUE(reference.Session().WaitForQuiet());

  ProgramOnTerminal program;
  ASSERT_TRUE(program.StartAtFirstPrompt());
  PtySession& session = program.Session();
  const struct {
    int rows, cols;
  } sizes[] = {{30, 100}, {20, 60}, {25, 80}};
  session.Send(keys[0]);
  for (std::size_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(session.WaitForQuiet());
    session.Resize(sizes[i].rows, sizes[i].cols);
    ASSERT_TRUE(session.WaitForQuiet());
    EXPECT_TRUE(session.IsRunning());
    session.Send(keys[i + 1]);
  }
  ASSERT_TRUE(program.WaitForPrompt(5));
  ASSERT_TRUE(session.WaitForQuiet());
  EXPECT_EQ(session.Screen().TextRows(), reference.Session().Screen().TextRows());
  EXPECT_EQ(session.Screen().ColourRows(), reference.Session().Screen().ColourRows());
  EXPECT_EQ(session.Screen().CursorRow(), reference.Session().Screen().CursorRow());
  EXPECT_EQ(session.Screen().CursorCol(), reference.Session().Screen().CursorCol());

  session.Send("North Region\ry");
  ASSERT_TRUE(session.WaitForText(12, 29, " Another Envelope Y/N "));
  EXPECT_EQ(program.Job(), StandardJob({"Order Desk", "Box 42", "7 Main Street", "Rivertown", "North Region"}));
  session.Send("n");
  EXPECT_EQ(session.WaitForExit(), Exited(0));
  EXPECT_TRUE(TermiosRestored(session));
}

// ---- Hangup ----

// Makes the test process the reaper of its orphaned descendants while it lives, so that the
// program, which outlives the terminal's session leader on a hangup, can still be waited for.
class AdoptOrphans {
 public:
  AdoptOrphans() { prctl(PR_SET_CHILD_SUBREAPER, 1); }
  ~AdoptOrphans() { prctl(PR_SET_CHILD_SUBREAPER, 0); }
};

// Processor time (user and system) a process has used so far, from /proc; -1 when it is gone.
std::chrono::milliseconds CpuTime(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return std::chrono::milliseconds(-1);
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i >= 14) ticks += std::stol(field);
  }
  return std::chrono::milliseconds(ticks * 1000 / sysconf(_SC_CLK_TCK));
}

struct ProgramEnd {
  ProcessEnd end;                      // kStillRunning if it did not end in time
  std::chrono::milliseconds took{0};   // from the call
  std::chrono::milliseconds cpu{0};    // processor time used in all
};

// Waits for the program itself (not the session leader) to end; needs AdoptOrphans. When the
// session leader outlives the program, it is the one that collects it and passes its status on.
ProgramEnd WaitForProgram(PtySession& session, std::chrono::milliseconds timeout) {
  const pid_t pid = session.Pid();
  const auto start = Clock::now();
  ProgramEnd result;
  result.cpu = CpuTime(pid);
  while (Clock::now() - start < timeout) {
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, WNOHANG, &usage) == pid) {
      result.end = WIFEXITED(status) ? Exited(WEXITSTATUS(status)) : KilledBy(WTERMSIG(status));
      result.took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
      const auto micros = [](const timeval& t) { return t.tv_sec * 1000000L + t.tv_usec; };
      result.cpu = std::chrono::milliseconds((micros(usage.ru_utime) + micros(usage.ru_stime)) / 1000);
      return result;
    }
    const auto cpu = CpuTime(pid);
    if (cpu.count() < 0 && kill(pid, 0) != 0 && errno == ESRCH) {  // collected by the leader
      result.end = session.WaitForExit(std::chrono::duration_cast<Duration>(timeout - (Clock::now() - start)));
      result.took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
      return result;
    }
    result.cpu = cpu;
    std::this_thread::sleep_for(5ms);
  }
  result.took = timeout;
  return result;
}

struct HangupCase {
  const char* name;
  const char* keys;      // typed before the hangup
  int row, col;          // where the program then waits
  const char* waitText;
  bool blockHangupSignal;  // the program sees only its reads end, no SIGHUP
  int statusAtTheEndOfInput;  // a prompt: the failure path (1); a question: the normal end (0)
};

class TerminalHangup : public ::testing::TestWithParam<HangupCase> {};

// The terminal goes away: the program ends within a second and does not spin meanwhile.
TEST_P(TerminalHangup, EndsTheProgramWithinASecond) {
  const HangupCase& c = GetParam();
  AdoptOrphans adopt;
  ProgramOnTerminal program;
  // A sanitizer build's leak check at exit is not the program's time.
  program.Options().environment["ASAN_OPTIONS"] = "detect_leaks=0";
  if (c.blockHangupSignal) {
    // The blocked mask survives exec: the program starts with SIGHUP held back.
    program.Options().argv = {"/usr/bin/perl", "-e",
                              "use POSIX; sigprocmask(SIG_BLOCK, POSIX::SigSet->new(SIGHUP)); exec @ARGV or die",
                              ENVELOPE_BINARY};
  }
  ASSERT_TRUE(program.StartAtFirstPrompt());
  PtySession& session = program.Session();
  session.Send(c.keys);
  ASSERT_TRUE(session.WaitForText(c.row, c.col, c.waitText));
  ASSERT_TRUE(session.WaitForQuiet());
  const auto cpuBefore = CpuTime(session.Pid());

  session.HangUp();
  const ProgramEnd end = WaitForProgram(session, 1000ms);
  EXPECT_NE(end.end, kStillRunning) << "still running a second after the hangup";
  if (c.blockHangupSignal) {
    EXPECT_EQ(end.end, Exited(c.statusAtTheEndOfInput));
  }
  EXPECT_LT((end.cpu - cpuBefore).count(), 300) << "processor time used after the hangup";
}

INSTANTIATE_TEST_SUITE_P(
    Hangups, TerminalHangup,
    ::testing::Values(HangupCase{"AtAPrompt", "Smith", 12, 34, "Smith", false, 1},
                      HangupCase{"AtAQuestion", "a\rb\rc\rd\re\r", 18, 5, "OK to Print Y/N", false, 0},
                      HangupCase{"AtAPromptWithoutSighup", "Smith", 12, 34, "Smith", true, 1},
                      HangupCase{"AtAQuestionWithoutSighup", "a\rb\rc\rd\re\r", 18, 5, "OK to Print Y/N", true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Under nohup the hangup signal stays ignored; when the terminal really goes away, the end of
// input ends the program.
TEST(IgnoredHangup, SurvivesTheSignalAndEndsAtTheEndOfInput) {
  AdoptOrphans adopt;
  ProgramOnTerminal program;
  program.Options().argv = {"/usr/bin/perl", "-e", "$SIG{HUP} = 'IGNORE'; exec @ARGV or die", ENVELOPE_BINARY};
  ASSERT_TRUE(program.StartAtFirstPrompt());
  PtySession& session = program.Session();
  session.Signal(SIGHUP);
  session.Send("still here");
  ASSERT_TRUE(session.WaitForText(PromptRow(1), kInputColumn, "still here"));
  EXPECT_TRUE(session.IsRunning());
  session.HangUp();
  EXPECT_EQ(WaitForProgram(session, 1000ms).end, Exited(1));  // the end of input at a prompt: a failure
}

}  // namespace
}  // namespace envelope::test
