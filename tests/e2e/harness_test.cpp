// Self-tests of the end-to-end harness, with the shell and printf standing in for the program.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "e2e.hpp"

namespace envelope::test {
namespace {

using namespace std::chrono_literals;

PtyOptions Shell(const std::string& script) {
  PtyOptions options;
  options.argv = {"/bin/sh", "-c", script};
  return options;
}

// ---- Screen contents: text, colours, pictures ----

constexpr std::string_view kHelloText = R"(
       ....+....1....+....2....+....3....+....4....+....5....+....6....+....7....+....8
    1 |Hello ░                                                                         |
    2 |                                                                                |
    3 |                                                                              ab|
 4-25 |                                                                                |
)";

constexpr std::string_view kHelloColours = R"(
       ....+....1....+....2....+....3....+....4....+....5....+....6....+....7....+....8
  1-2 |BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB|
    3 |BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBWW|
 4-25 |BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB|
)";

TEST(HarnessScreen, ReadsTextAndColoursBackAsPictures) {
  PtySession session(Shell(
      R"(printf '\033[38;2;170;170;170;48;2;0;0;170m\033[2J\033[1;1HHello \342\226\221)"
      R"(\033[38;2;0;0;0;48;2;170;170;170m\033[3;79Hab')"));
  ASSERT_EQ(session.WaitForExit(), Exited(0));
  ExpectScreen(session, kHelloText, kHelloColours);
  EXPECT_EQ(session.Screen().CellAt(1, 7).text, "\u2591");
  EXPECT_EQ(session.Screen().CellAt(3, 80).colours, (Colours{0, 7}));
}

TEST(HarnessScreen, ShowsTheDifferingRowsOfAPicture) {
  VtScreen screen(25, 80);
  screen.Feed("\033[38;2;170;170;170;48;2;0;0;170m\033[2J\033[1;1HHello \342\226\221\033[3;79Hab");
  const auto result = ScreenMatches(screen, kHelloText, kHelloColours);
  ASSERT_FALSE(result);
  const std::string message = result.message();
  EXPECT_NE(message.find("  3* |"), std::string::npos) << message;       // the colours of row 3
  EXPECT_NE(message.find("from column 79"), std::string::npos) << message;
  EXPECT_EQ(message.find("  1* |"), std::string::npos) << message;       // row 1 is right
  EXPECT_TRUE(ScreenMatches(screen, kHelloText, ""));
}

struct ColourCase {
  const char* name;
  const char* sgr;
  Colours expected;
};

class HarnessColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(HarnessColours, RecoversThePcColourNumbers) {
  VtScreen screen(25, 80);
  screen.Feed(std::string(GetParam().sgr) + "X");
  EXPECT_EQ(screen.CellAt(1, 1).colours, GetParam().expected) << GetParam().sgr;
}

INSTANTIATE_TEST_SUITE_P(
    Sgr, HarnessColours,
    ::testing::Values(ColourCase{"TrueColourGreyOnBlue", "\033[38;2;170;170;170;48;2;0;0;170m", {7, 1}},
                      ColourCase{"TrueColourYellowOnBrown", "\033[38;2;255;255;85;48;2;170;85;0m", {14, 6}},
                      ColourCase{"TrueColourBlink", "\033[38;2;170;170;170;48;2;0;0;0;5m", {7, 0, true}},
                      ColourCase{"TrueColourOffThePalette", "\033[38;2;171;170;170;48;2;0;0;0m", {kOtherColour, 0}},
                      ColourCase{"AnsiBlueOnGrey", "\033[34;47m", {1, 7}},           // ANSI blue is the PC's 1
                      ColourCase{"AnsiBrightRedOnDarkGrey", "\033[91;100m", {12, 8}},
                      ColourCase{"Palette256GreyOnBlue", "\033[38;5;145;48;5;19m", {7, 1}},  // xterm's nearest entries
                      ColourCase{"Palette256BrownOnDarkGrey", "\033[38;5;130;48;5;59m", {6, 8}},
                      ColourCase{"NoColourSet", "", {kDefaultColour, kDefaultColour}},
                      ColourCase{"ForegroundOnly", "\033[38;2;0;0;0m", {0, kDefaultColour}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HarnessScreen, MarksDefaultUnknownAndReverseCells) {
  VtScreen screen(2, 4);
  screen.Feed("\033[38;2;170;170;170;48;2;0;0;0mK\033[38;2;1;2;3m?\033[7m!\033[0m-");
  EXPECT_EQ(screen.ColourRows()[0], "K?!-");
  EXPECT_EQ(screen.ColourRows()[1], "----");
}

TEST(HarnessScreen, KeepsCharactersSplitAcrossReads) {
  VtScreen screen(1, 4);
  screen.Feed("A\342\226");
  screen.Feed("\221B");
  EXPECT_EQ(screen.TextRows()[0], "A\u2591B ");
}

// REP repeats the character before it as a terminal does, also where a run ends next to the
// last column and the last cell is written with autowrap off (libvterm 0.1 wraps there), and
// whatever the reads that split it.
TEST(HarnessScreen, RepeatsACharacterAsATerminalDoes) {
  struct Case {
    const char* name;
    std::vector<std::string> reads;
    std::string row25;
    int scrolled;
  };
  const std::string last79 = std::string(79, 'x');
  const Case cases[] = {
      {"to column 79, then the last cell", {"\x1b[25;1Hx\x1b[78b\x1b[?7ly\x1b[?7h"}, last79 + "y", 0},
      {"split inside the sequence", {"\x1b[25;1Hx\x1b", "[7", "8b\x1b[?7ly\x1b[?7h"}, last79 + "y", 0},
      {"a UTF-8 character", {"\x1b[25;1H\xe2\x96\x91\x1b[2b"}, "\u2591\u2591\u2591" + std::string(77, ' '), 0},
  };
  for (const Case& c : cases) {
    VtScreen screen(25, 80);
    screen.Feed("\x1b[1;1HTOP");
    for (const std::string& read : c.reads) screen.Feed(read);
    EXPECT_EQ(screen.TextRows()[24], c.row25) << c.name;
    EXPECT_EQ(screen.TextAt(1, 1, 3), "TOP") << c.name;
    EXPECT_EQ(screen.LinesScrolledOff(), c.scrolled) << c.name;
  }
}

TEST(HarnessPicture, RejectsMalformedPictures) {
  const std::string row(3, '.');
  const struct {
    std::string literal;
    const char* error;
  } cases[] = {
      {"|...|\n|...|", "row 3 is missing"},
      {"|...|\n|....|\n|...|", "4 cells"},
      {"1-2 |...|\n2 |...|\n3 |...|", "row 2 given twice"},
      {"x |...|\n|...|\n|...|", "no row number"},
      {"1-4 |...|", "row outside"},
      {"|...\n|...|\n|...|", "no closing"},
  };
  for (const auto& c : cases) {
    const Picture picture = ParsePicture(c.literal, 3, 3);
    EXPECT_NE(picture.error.find(c.error), std::string::npos) << c.literal << " gave: " << picture.error;
  }
  const Picture good = ParsePicture("    .+.\n1-2 |abc|\n    |d░f|\n", 3, 3);
  EXPECT_EQ(good.error, "");
  EXPECT_EQ(good.rows, (std::vector<std::string>{"abc", "abc", "d\u2591f"}));
}

// ---- Cursor and bell ----

TEST(HarnessScreen, FollowsTheCursorAndCountsBells) {
  PtySession session(Shell(R"(printf '\007\033[5;10H\033[?25l\033[4 q\007\007')"));
  ASSERT_EQ(session.WaitForExit(), Exited(0));
  const VtScreen& screen = session.Screen();
  EXPECT_EQ(screen.CursorRow(), 5);
  EXPECT_EQ(screen.CursorCol(), 10);
  EXPECT_FALSE(screen.CursorVisible());
  EXPECT_EQ(screen.Shape(), CursorShape::Underline);
  EXPECT_EQ(screen.BellCount(), 3);
  EXPECT_EQ(LastCursorVisibility(session.Output()), false);
}

TEST(HarnessTerminal, FindsTheLastCursorVisibilitySequence) {
  EXPECT_EQ(LastCursorVisibility("abc"), std::nullopt);
  EXPECT_EQ(LastCursorVisibility("\033[?25l..\033[?12l\033[?25h"), true);
  EXPECT_EQ(LastCursorVisibility("\033[?25h..\033[?25l"), false);
}

// ---- The process: exit, signals, size, redirection, replies, keys ----

TEST(HarnessProcess, ReportsHowTheProgramEnded) {
  const struct {
    const char* script;
    ProcessEnd end;
  } cases[] = {{"exit 0", Exited(0)}, {"exit 3", Exited(3)}, {"kill -TERM $$", KilledBy(SIGTERM)}};
  for (const auto& c : cases) {
    PtySession session(Shell(c.script));
    EXPECT_EQ(session.WaitForExit(), c.end) << c.script;
    EXPECT_FALSE(session.IsRunning());
  }
  PtySession sleeper(Shell("sleep 5"));
  EXPECT_EQ(sleeper.WaitForExit(100ms), kStillRunning);
}

TEST(HarnessProcess, DeliversSignals) {
  PtySession session(Shell("trap 'echo got HUP; exit 7' HUP; echo ready; while :; do sleep 0.05; done"));
  ASSERT_TRUE(session.WaitForText(1, 1, "ready"));
  session.Signal(SIGHUP);
  EXPECT_EQ(session.WaitForExit(), Exited(7));
  EXPECT_EQ(session.Screen().TextAt(2, 1, 7), "got HUP");
}

// The program runs as a shell's foreground job would, so stopping works (it would not in an
// orphaned process group).
TEST(HarnessProcess, StopsAndContinuesTheProgram) {
  PtySession session(Shell("echo ready; kill -TSTP $$; echo continued"));
  ASSERT_TRUE(session.WaitForText(1, 1, "ready"));
  ASSERT_TRUE(session.WaitUntil([&] { return session.IsStopped(); }, kDefaultTimeout, "the program to stop"));
  EXPECT_TRUE(session.IsRunning());
  session.Signal(SIGCONT);
  EXPECT_TRUE(session.WaitForText(2, 1, "continued"));
  EXPECT_EQ(session.WaitForExit(), Exited(0));
}

TEST(HarnessProcess, ResizesTheTerminal) {
  PtySession session(Shell("trap 'stty size; exit 0' WINCH; stty size; while :; do sleep 0.05; done"));
  ASSERT_TRUE(session.WaitForText(1, 1, "25 80"));
  session.Resize(30, 100);
  EXPECT_TRUE(session.WaitForText(2, 1, "30 100"));
  EXPECT_EQ(session.WaitForExit(), Exited(0));
  EXPECT_EQ(session.Screen().TextRows().size(), 30u);
  EXPECT_EQ(session.Screen().Cols(), 100);
}

TEST(HarnessProcess, RedirectsStandardInputAndOutputToFiles) {
  TempDir dir;
  PtyOptions options = Shell("read line; echo \"read $line\"; pwd; echo on-the-terminal >/dev/tty");
  options.stdinFile = dir.Write("in.txt", "abc\n");
  options.stdoutFile = dir / "out.txt";
  options.workingDirectory = dir.Path();
  PtySession session(options);
  ASSERT_EQ(session.WaitForExit(), Exited(0));
  EXPECT_EQ(ReadFile(dir / "out.txt"), "read abc\n" + dir.Path().string() + "\n");
  EXPECT_EQ(session.Screen().TextAt(1, 1, 15), "on-the-terminal");
}

TEST(HarnessProcess, RedirectsStandardOutputToAPipe) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  UniqueFd readEnd(pipeFds[0]);
  UniqueFd writeEnd(pipeFds[1]);
  PtyOptions options = Shell("printf through-the-pipe");
  options.stdoutFd = writeEnd.Get();
  PtySession session(options);
  writeEnd.Reset();
  ASSERT_EQ(session.WaitForExit(), Exited(0));
  char buffer[64] = {};
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(read(readEnd.Get(), buffer, sizeof buffer))),
            "through-the-pipe");
}

TEST(HarnessProcess, StartsWithACleanEnvironment) {
  PtyOptions options = Shell("printf '%s|%s|%s|' \"$TERM\" \"$COLORTERM\" \"${LPT1-unset}\"");
  options.environment = {{"COLORTERM", std::nullopt}, {"LPT1", "file:/dev/null"}};
  PtySession session(options);
  ASSERT_EQ(session.WaitForExit(), Exited(0));
  EXPECT_EQ(session.Screen().TextAt(1, 1, 31), "xterm-256color||file:/dev/null|");
}

TEST(HarnessProcess, AnswersTheProgramsQueries) {
  // Asks for the cursor position (CSI 6n) and shows the reply's bytes.
  PtySession session(Shell(
      R"(stty raw -echo; printf '\033[3;7H\033[6n'; r=$(dd bs=1 count=6 2>/dev/null | od -An -tx1);)"
      R"( printf '\033[10;1H%s' "$r")"));
  EXPECT_TRUE(session.WaitForText(10, 1, " 1b 5b 33 3b 37 52"));  // ESC [ 3 ; 7 R
}

TEST(HarnessProcess, SendsKeysAsTheTerminalEncodesThem) {
  PtySession session(Shell(
      R"(stty raw -echo; printf '\033[?1h'; echo ready; r=$(dd bs=1 count=7 2>/dev/null | od -An -tx1);)"
      R"( printf '\033[10;1H%s' "$r")"));
  ASSERT_TRUE(session.WaitForText(1, 1, "ready"));
  session.SendKey(VTERM_KEY_UP);              // application cursor mode: ESC O A
  session.SendChar('c', VTERM_MOD_CTRL);      // 03
  session.SendKey(FunctionKey(1));            // ESC O P
  EXPECT_TRUE(session.WaitForText(10, 1, " 1b 4f 41 03 1b 4f 50"));
}

TEST(HarnessProcess, WaitingStopsWhenTheProgramEnds) {
  PtySession session(Shell("echo bye"));
  const auto start = std::chrono::steady_clock::now();
  const auto result = session.WaitForText(5, 1, "never", 10s);
  EXPECT_FALSE(result);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  EXPECT_NE(std::string(result.message()).find("exited with 0"), std::string::npos) << result.message();
}

// ---- Terminal modes ----

TEST(HarnessTerminal, DetectsModesLeftChanged) {
  PtySession session(Shell("stty raw -echo; read x"));
  ASSERT_TRUE(session.WaitUntil([&] { return InRawMode(session.TermiosNow()); }, kDefaultTimeout, "raw mode"));
  session.Send("q\n");
  ASSERT_EQ(session.WaitForExit(), Exited(0));
  const auto result = TermiosRestored(session);
  EXPECT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find("ICANON now off;"), std::string::npos) << result.message();
}

TEST(HarnessTerminal, AcceptsModesPutBack) {
  PtySession session(Shell("saved=$(stty -g); stty raw -echo -ixon; stty \"$saved\""));
  ASSERT_EQ(session.WaitForExit(), Exited(0));
  EXPECT_TRUE(TermiosRestored(session));
  EXPECT_FALSE(InRawMode(session.TermiosNow()));
}

}  // namespace
}  // namespace envelope::test
