// Hostile start states: standard descriptors closed at start, and a file-size limit. A closed
// standard descriptor behaves as /dev/null; a write past the limit fails instead of the
// signal killing the program.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e.hpp"
#include "program_on_terminal.hpp"

namespace envelope::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kKeys = "a\rb\rc\rd\re\ryn";  // one envelope, then the end

// The standard settings and the keys of one envelope in `dir`, the job to job.prn, standard
// output and error to out.txt and stderr.txt; no terminal.
DetachedOptions OneEnvelopeWithoutTerminal(const TempDir& dir) {
  dir.Write("ENV.DAT", kStandardSettings);
  DetachedOptions options;
  options.workingDirectory = dir.Path();
  options.environment["LPT1"] = "file:" + (dir / "job.prn").string();
  options.stdinFile = dir.Write("keys.txt", kKeys);
  options.stdoutFile = dir / "out.txt";
  options.stderrFile = dir / "stderr.txt";
  return options;
}
constexpr std::string_view kMessage = "************ Data file ENV.DAT not in current directory ************";
const std::string kInputEndedLine = "envelope: keyboard input ended before the address was complete\n";

bool Has(const std::vector<int>& fds, int fd) { return std::find(fds.begin(), fds.end(), fd) != fds.end(); }

// Types the keys once the program has the keyboard in raw mode and has drawn its screen (with
// standard output redirected the prompts are not on the terminal to wait for).
::testing::AssertionResult TypeWhenReady(PtySession& session, std::string_view keys) {
  if (auto raw = session.WaitUntil([&] { return InRawMode(session.TermiosNow()); }, kDefaultTimeout, "raw mode");
      !raw) {
    return raw;
  }
  if (auto quiet = session.WaitForQuiet(); !quiet) return quiet;
  session.Send(keys);
  return ::testing::AssertionSuccess();
}

// ---- Closed standard descriptors ----

struct ClosedCase {
  const char* name;
  std::vector<int> closed;
  bool onATerminal;
};

// What a run with descriptors closed left behind, and what the same run with /dev/null in their
// place left behind.
struct TerminalRun {
  ProcessEnd end;
  std::vector<std::string> text, colours;
  bool restored = false;
  bool cursorVisible = false;
  std::string stderrText;
  bool jobPrinted = false;
};

// On a terminal: `closed` descriptors start closed, or (with `nullInstead`) on /dev/null. Keys
// are typed on the terminal when it is standard input.
TerminalRun RunOnTerminal(const std::vector<int>& closed, bool nullInstead) {
  ProgramOnTerminal program;
  PtyOptions& options = program.Options();
  if (nullInstead) {
    if (Has(closed, 0)) options.stdinFile = "/dev/null";
    if (Has(closed, 1)) options.stdoutFile = "/dev/null";
  } else {
    options.closedDescriptors = closed;
  }
  if (!Has(closed, 2)) {
    options.stderrFile = program.Dir() / "stderr.txt";
  } else if (nullInstead) {
    options.stderrFile = "/dev/null";
  }
  PtySession& session = program.Start();
  if (!Has(closed, 0)) {
    EXPECT_TRUE(TypeWhenReady(session, kKeys));
  }
  TerminalRun run;
  run.end = session.WaitForExit();
  run.text = session.Screen().TextRows();
  run.colours = session.Screen().ColourRows();
  run.restored = static_cast<bool>(TermiosRestored(session));
  run.cursorVisible = session.Screen().CursorVisible();
  run.stderrText = ReadFile(program.Dir() / "stderr.txt");
  run.jobPrinted = fs::exists(program.JobFile());
  if (run.jobPrinted) {
    EXPECT_EQ(program.Job(), StandardJob({"a", "b", "c", "d", "e"}));
  }
  return run;
}

class ClosedAtStart : public ::testing::TestWithParam<ClosedCase> {};

// Standard input closed: the end of input at the first prompt, the failure screen at once, no
// envelope. Only standard output closed: one envelope as typed. Without a terminal as with one.
TEST_P(ClosedAtStart, BehavesAsWithDevNull) {
  const ClosedCase& c = GetParam();
  const bool inputClosed = Has(c.closed, 0);
  const ProcessEnd expectedEnd = Exited(inputClosed ? 1 : 0);
  const std::string expectedStderr = Has(c.closed, 2) ? "" : inputClosed ? kInputEndedLine : "";

  if (c.onATerminal) {
    const TerminalRun closed = RunOnTerminal(c.closed, false);
    const TerminalRun nulled = RunOnTerminal(c.closed, true);
    ASSERT_EQ(closed.end, expectedEnd);
    EXPECT_EQ(nulled.end, expectedEnd);
    EXPECT_EQ(closed.text, nulled.text) << "the screen differs from the run with /dev/null";
    EXPECT_EQ(closed.colours, nulled.colours);
    EXPECT_TRUE(closed.restored);
    EXPECT_TRUE(closed.cursorVisible);
    EXPECT_EQ(closed.stderrText, expectedStderr);
    EXPECT_EQ(closed.jobPrinted, !inputClosed);
    if (!Has(c.closed, 1)) {
      EXPECT_EQ(closed.text[10].substr(4, kMessage.size()), kMessage);  // the failure screen
    }
    return;
  }

  TempDir dir;
  DetachedOptions options = OneEnvelopeWithoutTerminal(dir);
  options.closedDescriptors = c.closed;
  const DetachedEnd end = RunDetached(options);
  ASSERT_EQ(end.end, expectedEnd);
  EXPECT_EQ(ReadFile(dir / "stderr.txt"), expectedStderr);
  EXPECT_EQ(fs::exists(dir / "job.prn"), !inputClosed);
  if (!inputClosed) {
    EXPECT_EQ(ReadFile(dir / "job.prn"), StandardJob({"a", "b", "c", "d", "e"}));
  }
  if (!Has(c.closed, 1)) {
    const std::string out = ReadFile(dir / "out.txt");
    EXPECT_NE(out.find("#1 -----> "), std::string::npos);
    if (inputClosed) {
      EXPECT_EQ(out.substr(out.size() - kMessage.size() - 3), "\a" + std::string(kMessage) + "\r\n");
    }
  }
  EXPECT_LT(end.took, 2000ms * kSlowdown);
}

INSTANTIATE_TEST_SUITE_P(
    Descriptors, ClosedAtStart,
    ::testing::Values(ClosedCase{"InputOnATerminal", {0}, true}, ClosedCase{"InputAndOutputOnATerminal", {0, 1}, true},
                      ClosedCase{"AllThreeOnATerminal", {0, 1, 2}, true}, ClosedCase{"OutputOnATerminal", {1}, true},
                      ClosedCase{"OutputAndErrorOnATerminal", {1, 2}, true},
                      ClosedCase{"InputWithoutATerminal", {0}, false},
                      ClosedCase{"InputAndOutputWithoutATerminal", {0, 1}, false},
                      ClosedCase{"AllThreeWithoutATerminal", {0, 1, 2}, false},
                      ClosedCase{"OutputWithoutATerminal", {1}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// With standard output closed on a terminal, what would have gone to standard output must not
// reach the terminal: the prompts are not written there as text of their own.
TEST(ClosedOutputOnATerminal, DrawsTheScreenOnce) {
  ProgramOnTerminal program;
  program.Options().closedDescriptors = {1};
  PtySession& session = program.Start();
  ASSERT_TRUE(TypeWhenReady(session, kKeys));
  ASSERT_EQ(session.WaitForExit(), Exited(0));
  EXPECT_EQ(session.Output().find("#1 -----> "), std::string::npos) << "a transcript line reached the terminal";
  EXPECT_EQ(session.Output().find("OK to Print Y/N\r\n"), std::string::npos);
}

// ---- The file-size limit ----

// The capture file reaches the limit: the write fails with EFBIG, which is a device I/O error;
// the failure screen, the terminal handed back, the line, status 1. (Standard error stays on
// the terminal: a file there would be cut at the limit too.)
TEST(FileSizeLimit, ACaptureFilePastItIsADeviceIoError) {
  ProgramOnTerminal program;
  program.Options().fileSizeLimit = 50;
  ASSERT_TRUE(program.StartAtFirstPrompt());
  PtySession& session = program.Session();
  session.Send(kKeys);
  ASSERT_EQ(session.WaitForExit(), Exited(1)) << "not killed by SIGXFSZ";
  EXPECT_EQ(session.Screen().TextAt(11, 5, static_cast<int>(kMessage.size())), kMessage);
  EXPECT_TRUE(TermiosRestored(session));
  EXPECT_TRUE(session.Screen().CursorVisible());
  const std::string line = "envelope: printer file:" + program.JobFile().string() + ": Device I/O error: File too large\r\n";
  const std::string& output = session.Output();
  ASSERT_GE(output.size(), line.size());
  EXPECT_EQ(output.substr(output.size() - line.size()), line);
  EXPECT_EQ(program.Job(), StandardJob({"a", "b", "c", "d", "e"}).substr(0, 50)) << "every byte up to the limit";
}

// Standard output past the limit only loses the rest of the transcript; the envelope is printed
// and the program ends normally. Without a terminal, as in a batch.
TEST(FileSizeLimit, StandardOutputPastItLosesOnlyTheRest) {
  TempDir dir;
  DetachedOptions options = OneEnvelopeWithoutTerminal(dir);
  const DetachedEnd whole = RunDetached(options);
  ASSERT_EQ(whole.end, Exited(0));
  const std::string transcript = ReadFile(dir / "out.txt");
  ASSERT_GT(transcript.size(), 1000u);

  options.fileSizeLimit = 1000;
  const DetachedEnd limited = RunDetached(options);
  ASSERT_EQ(limited.end, Exited(0)) << "not killed by SIGXFSZ";
  EXPECT_EQ(ReadFile(dir / "out.txt"), transcript.substr(0, 1000));
  EXPECT_EQ(ReadFile(dir / "job.prn"), StandardJob({"a", "b", "c", "d", "e"}));
  EXPECT_EQ(ReadFile(dir / "stderr.txt"), "");
}

}  // namespace
}  // namespace envelope::test
