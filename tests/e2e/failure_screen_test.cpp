// The failure screen: what the program shows and leaves behind when it cannot start.
#include <gtest/gtest.h>

#include <string>

#include "e2e.hpp"

namespace e2e {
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

class FailureScreen : public ::testing::TestWithParam<TerminalKind> {
 protected:
  PtyOptions Options() const {
    PtyOptions options;
    options.workingDirectory = dir_.Path();
    options.environment["TERM"] = GetParam().term;
    if (!GetParam().truecolor) options.environment["COLORTERM"] = std::nullopt;
    return options;
  }

  TempDir dir_;  // no ENV.DAT in it
};

// The screen turns black, the bell sounds once, the message stands on row 11 from column 5 in
// light grey, and the program ends at once, leaving the cursor visible on row 12, column 1.
TEST_P(FailureScreen, ShowsTheMessageOnABlackScreen) {
  PtySession session(Options());
  ASSERT_EQ(session.WaitForExit(), Exited(0));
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
  ASSERT_EQ(session.WaitForExit(), Exited(0));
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

TEST(FailureScreenStart, IgnoresCommandLineArguments) {
  TempDir dir;
  dir.Write("ENV.DAT.bak", kStandardSettings);
  PtyOptions options;
  options.workingDirectory = dir.Path();
  options.argv = {ENVELOPE_BINARY, "ENV.DAT.bak", "--help"};
  PtySession session(options);
  ASSERT_EQ(session.WaitForExit(), Exited(0));
  ExpectScreen(session, kFailureText, kAllBlack);
}

}  // namespace
}  // namespace e2e
