// The failure screen: what the program shows and leaves behind when it cannot start.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e.hpp"

namespace envelope::test {
namespace {

constexpr std::string_view kMessage = "************ Data file ENV.DAT not in current directory ************";

constexpr std::string_view kFailureText = R"(
       ....+....1....+....2....+....3....+....4....+....5....+....6....+....7....+....8
    1 |                                                                                |
    2 |                                                                                |
    3 |                                                                                |
    4 |                                                                                |
    5 |                                                                                |
    6 |                                                                                |
    7 |                                                                                |
    8 |                                                                                |
    9 |                                                                                |
   10 |                                                                                |
   11 |    ************ Data file ENV.DAT not in current directory ************        |
   12 |                                                                                |
   13 |                                                                                |
   14 |                                                                                |
   15 |                                                                                |
   16 |                                                                                |
   17 |                                                                                |
   18 |                                                                                |
   19 |                                                                                |
   20 |                                                                                |
   21 |                                                                                |
   22 |                                                                                |
   23 |                                                                                |
   24 |                                                                                |
   25 |                                                                                |
)";

constexpr std::string_view kBlankText = R"(
       ....+....1....+....2....+....3....+....4....+....5....+....6....+....7....+....8
 1-25 |                                                                                |
)";

constexpr std::string_view kAllBlack = R"(
       ....+....1....+....2....+....3....+....4....+....5....+....6....+....7....+....8
 1-25 |KKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKK|
)";

struct TerminalKind {
  const char* name;
  const char* term;
  bool truecolor;
};

// What the program says on standard error when the directory holds no ENV.DAT.
std::string NotFoundLine(const TempDir& dir) {
  return "envelope: ENV.DAT: not found in " + std::filesystem::canonical(dir.Path()).string() + "\n";
}

class FailureScreen : public ::testing::TestWithParam<TerminalKind> {
 protected:
  // Standard error goes to a file: the terminal shows only what the program draws.
  PtyOptions Options() const {
    PtyOptions options;
    options.workingDirectory = dir_.Path();
    options.environment["TERM"] = GetParam().term;
    if (!GetParam().truecolor) options.environment["COLORTERM"] = std::nullopt;
    options.stderrFile = dir_ / "stderr.txt";
    return options;
  }

  TempDir dir_;  // no ENV.DAT in it
};

// The screen turns black, the bell sounds once, the message stands on row 11 from column 5 in
// light grey, and the program ends at once with exit status 1, leaving the cursor visible on
// row 12, column 1.
TEST_P(FailureScreen, ShowsTheMessageOnABlackScreen) {
  PtySession session(Options());
  ASSERT_EQ(session.WaitForExit(), Exited(1));
  EXPECT_EQ(ReadFile(dir_ / "stderr.txt"), NotFoundLine(dir_));
  ExpectScreen(session, kFailureText, kAllBlack);
  const VtScreen& screen = session.Screen();
  EXPECT_EQ(screen.BellCount(), 1);
  EXPECT_EQ(screen.CursorRow(), 12);
  EXPECT_EQ(screen.CursorCol(), 1);
  EXPECT_TRUE(screen.CursorVisible());
  EXPECT_TRUE(TermiosRestored(session));
}

// With standard output redirected, the bell and the message go there; the terminal is only
// cleared.
TEST_P(FailureScreen, WritesTheBellAndTheMessageToRedirectedOutput) {
  PtyOptions options = Options();
  options.stdoutFile = dir_ / "out.txt";
  PtySession session(options);
  ASSERT_EQ(session.WaitForExit(), Exited(1));
  EXPECT_EQ(ReadFile(dir_ / "stderr.txt"), NotFoundLine(dir_));
  EXPECT_EQ(ReadFile(dir_ / "out.txt"), "\a" + std::string(kMessage) + "\r\n");
  ExpectScreen(session, kBlankText, kAllBlack);
  EXPECT_EQ(session.Screen().BellCount(), 0);
  EXPECT_TRUE(session.Screen().CursorVisible());
  EXPECT_TRUE(TermiosRestored(session));
}

INSTANTIATE_TEST_SUITE_P(Terminals, FailureScreen,
                         ::testing::Values(TerminalKind{"TrueColour", "xterm-256color", true},
                                           TerminalKind{"Palette256", "xterm-256color", false},
                                           TerminalKind{"AnsiColours", "xterm", false},
                                           TerminalKind{"LinuxConsole", "linux", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Only --help and --version are answered (on standard output, before anything is drawn); every
// other argument is ignored, short options and look-alikes included.
TEST(FailureScreenStart, IgnoresCommandLineArguments) {
  TempDir dir;
  dir.Write("ENV.DAT.bak", kStandardSettings);
  PtyOptions options;
  options.workingDirectory = dir.Path();
  options.argv = {ENVELOPE_BINARY, "ENV.DAT.bak", "-h", "help", "--help=yes", "-V", "--Version"};
  options.stderrFile = dir / "stderr.txt";
  PtySession session(options);
  ASSERT_EQ(session.WaitForExit(), Exited(1));
  ExpectScreen(session, kFailureText, kAllBlack);
  EXPECT_EQ(ReadFile(dir / "stderr.txt"), NotFoundLine(dir));
}

// With standard error on the terminal, the line comes after the terminal has been handed back
// (nothing follows it), on the row after the message, as a shell would show it.
TEST(FailureScreenStart, TheLineOnStandardErrorFollowsTheHandBack) {
  TempDir dir;
  PtyOptions options;
  options.workingDirectory = dir.Path();
  PtySession session(options);
  ASSERT_EQ(session.WaitForExit(), Exited(1));
  const std::string line = NotFoundLine(dir);
  const std::string& output = session.Output();
  ASSERT_GE(output.size(), line.size() + 1);
  // The terminal's line end turns the line feed into CR LF once its modes are back.
  EXPECT_EQ(output.substr(output.size() - line.size() - 1), line.substr(0, line.size() - 1) + "\r\n");
  EXPECT_EQ(output.find("envelope: "), output.size() - line.size() - 1) << "written once, at the very end";
  EXPECT_EQ(session.Screen().TextAt(11, 5, static_cast<int>(kMessage.size())), kMessage);
  EXPECT_EQ(session.Screen().TextAt(12, 1, static_cast<int>(line.size()) - 1), line.substr(0, line.size() - 1));
  EXPECT_EQ(session.Screen().CursorRow(), 13);
  EXPECT_TRUE(session.Screen().CursorVisible());
  EXPECT_TRUE(TermiosRestored(session));
}

}  // namespace
}  // namespace envelope::test
