// The first main screen on the terminal types people use: what the program sends there, played
// back without any REP (as on a terminal that ignores it), through tmux and through GNU screen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <iostream>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "detached_run.hpp"
#include "e2e.hpp"
#include "main_screen_picture.hpp"
#include "painted_blocks.hpp"

namespace envelope::test {
namespace {

// Every cell in the terminal's own colours.
constexpr std::string_view kNoColours = R"(
 1-25 |--------------------------------------------------------------------------------|
)";

// The same screen where the locale is not UTF-8: the VT100 line-drawing glyphs (libvterm shows
// them as Unicode), the checkerboard for the field, and the full block as a blank in its colour
// where the terminal's set has no block.
constexpr std::string_view kAlternateText = R"(
       ....+....1....+....2....+....3....+....4....+....5....+....6....+....7....+....8
    1 |                        HP Laser Jet  Kestrelmailforge                          |
    2 |                              By the Kestrel crew                               |
    3 |                                                                                |
    4 |                        INSERT ENVELOPE IN PRINTER NOW!                         |
    5 |                                                                                |
    6 |                                                               ┌───────┐        |
    7 |                                                               │It WILL│        |
    8 |                                                               │Be 30c!│        |
    9 |                                                               └───────┘        |
10-11 |                                                                                |
   12 |                       #1 -----> ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒               |
13-16 |                                 ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒               |
17-20 |                                                                                |
21-22 |                                                                                |
   23 |  Press <Ctrl-C> to EXIT at any time.                                           |
24-25 |                                                                                |
)";

// G: a blank in light grey, where the block stands (the bar on row 18 too: light grey on black,
// its block shows only the foreground).
constexpr std::string_view kAlternateColours = R"(
       ....+....1....+....2....+....3....+....4....+....5....+....6....+....7....+....8
  1-5 |BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB|
  6-9 |BBGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGWWWWWWWWWGGGGBBBB|
10-11 |BBGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGBBBB|
   12 |BBGGGGGGGGGGGGGGGGGGGGGWWWWWWWWWWKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKGGGGGGGGGGGBBBB|
13-16 |BBGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKGGGGGGGGGGGBBBB|
17-20 |BBGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGBBBB|
21-25 |BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB|
)";

Legend AlternateLegend() {
  Legend legend = StandardLegend();
  legend[{7, 7, false}] = 'G';
  return legend;
}

constexpr Duration kQuiet{200};

// The colours of a multiplexer's screen: every background as the picture says, and the
// foreground wherever a character shows it (a multiplexer keeps no foreground for erased cells);
// a full block of `text` may be a blank painted in the block's colour.
::testing::AssertionResult InkAndPaperMatch(const VtScreen& screen, std::string_view colours,
                                            std::string_view text = kMainText) {
  const Picture picture = ParsePicture(colours, 25, 80);
  if (!picture.error.empty()) return ::testing::AssertionFailure() << picture.error;
  const Picture letters = ParsePicture(text, 25, 80);
  if (!letters.error.empty()) return ::testing::AssertionFailure() << letters.error;
  auto isBlock = [&letters](int row, int col) {
    const std::string& cells = letters.rows[row - 1];
    int cell = 1;
    for (std::size_t i = 0; i < cells.size(); ++cell) {
      const auto lead = static_cast<unsigned char>(cells[i]);
      const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      if (cell == col) return cells.compare(i, length, "\xe2\x96\x88") == 0;
      i += length;
    }
    return false;
  };
  std::map<char, Colours> byLetter;
  for (const auto& [pair, letter] : StandardLegend()) byLetter[letter] = pair;
  int faults = 0;
  ::testing::AssertionResult result = ::testing::AssertionSuccess();
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const Colours want = byLetter[picture.rows[row - 1][col - 1]];
      const Cell cell = screen.CellAt(row, col);
      const bool painted = cell.text == " " && cell.colours.bg == want.fg && isBlock(row, col);
      const bool ok = painted || (cell.colours.bg == want.bg && (cell.text == " " || cell.colours.fg == want.fg));
      if (!ok && faults++ < 5) {
        result = ::testing::AssertionFailure();
        result << "cell " << row << "," << col << " \"" << cell.text << "\" is " << cell.colours.fg << " on "
               << cell.colours.bg << ", wants " << want.fg << " on " << want.bg << "; ";
      }
    }
  }
  return result;
}

std::string WithoutRepeats(const std::string& bytes) {
  static const std::regex kRep("\x1b\\[[0-9]*b");
  return std::regex_replace(bytes, kRep, "");
}

// The colour form the bytes use: the deepest SGR colour parameter in them.
std::string ColourForm(const std::string& bytes) {
  if (std::regex_search(bytes, std::regex("\x1b\\[[0-9;]*[34]8;2;"))) return "24-bit";
  if (std::regex_search(bytes, std::regex("\x1b\\[[0-9;]*[34]8;5;"))) return "256";
  if (std::regex_search(bytes, std::regex("\x1b\\[([0-9;]*;)?(3[0-7]|4[0-7]|9[0-7])[;m]"))) return "8/16";
  return "none";
}

struct TermCase {
  const char* name;
  const char* term;
  const char* colours;  // as ColourForm tells them
  bool cursorShapes;    // DECSCUSR sent
  char painted = 0;     // full blocks drawn as painted blanks: their colour letter
};

void PrintTo(const TermCase& c, std::ostream* out) { *out << "TERM=" << c.term; }

class FirstScreenOn : public ::testing::TestWithParam<TermCase> {};

// Every TERM gets a screen that stays right where REP is ignored, in the colours its entry can
// show (COLORTERM=truecolor is exported on all of them), with cursor shapes only where honoured.
TEST_P(FirstScreenOn, IsRightWithoutRepeats) {
  const TermCase& c = GetParam();
  TempDir dir;
  dir.Write("ENV.DAT", kStandardSettings);
  PtyOptions options;
  options.workingDirectory = dir.Path();
  options.environment["TERM"] = c.term;
  PtySession session(options);
  ASSERT_TRUE(session.WaitForText(12, 24, "#1 -----> "));
  ASSERT_TRUE(session.WaitForQuiet(kQuiet));
  const std::string bytes = session.Output();

  VtScreen replay(25, 80);
  replay.Feed(WithoutRepeats(bytes));
  const bool coloured = std::string_view(c.colours) != "none";
  const std::string_view colours = coloured ? kMainColours : kNoColours;
  if (c.painted != 0) {
    const PicturePair painted = WithPaintedBlocks(kMainText, colours, c.painted);
    EXPECT_TRUE(ScreenMatches(replay, painted.text, painted.colours, AlternateLegend())) << c.term;
  } else {
    EXPECT_TRUE(ScreenMatches(replay, kMainText, colours)) << c.term;
  }
  EXPECT_EQ(replay.CursorRow(), 12);
  EXPECT_EQ(replay.CursorCol(), 34);
  EXPECT_EQ(bytes, WithoutRepeats(bytes)) << "REP in a UTF-8 locale";
  EXPECT_EQ(ColourForm(bytes), c.colours);
  EXPECT_EQ(bytes.find(" q") != std::string::npos, c.cursorShapes);
  EXPECT_LE(bytes.size(), 8u * 1024);
  std::cout << "[ figures  ] TERM=" << c.term << ": " << bytes.size() << " B, colours " << ColourForm(bytes)
            << ", cursor shapes " << (c.cursorShapes ? "DECSCUSR" : "none") << '\n';
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, FirstScreenOn,
    ::testing::Values(TermCase{"Xterm256", "xterm-256color", "24-bit", true},
                      TermCase{"Xterm", "xterm", "8/16", true},
                      TermCase{"Vte", "vte-256color", "24-bit", true},
                      TermCase{"Putty", "putty-256color", "24-bit", false},
                      TermCase{"Alacritty", "alacritty", "24-bit", true},
                      TermCase{"Kitty", "xterm-kitty", "24-bit", true},
                      TermCase{"Tmux", "tmux-256color", "24-bit", true},
                      TermCase{"Screen", "screen", "8/16", false},
                      TermCase{"Rxvt", "rxvt-unicode-256color", "24-bit", true},
                      TermCase{"Linux", "linux", "8/16", false, 'G'},
                      TermCase{"Vt100", "vt100", "none", false, '!'}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a UTF-8 locale nothing beyond ASCII is sent: the lines and shades come from the
// terminal's alternate character set.
TEST(FirstScreenInCLocale, UsesTheAlternateCharacterSet) {
  TempDir dir;
  dir.Write("ENV.DAT", kStandardSettings);
  PtyOptions options;
  options.workingDirectory = dir.Path();
  options.environment["LANG"] = "C";
  PtySession session(options);
  ASSERT_TRUE(session.WaitForText(12, 24, "#1 -----> "));
  ASSERT_TRUE(session.WaitForQuiet(kQuiet));
  const std::string& bytes = session.Output();
  for (const char byte : bytes) ASSERT_LT(static_cast<unsigned char>(byte), 0x80) << "a byte beyond ASCII";
  EXPECT_TRUE(ScreenMatches(session.Screen(), kAlternateText, kAlternateColours, AlternateLegend()));
  std::cout << "[ figures  ] TERM=xterm-256color LANG=C: " << bytes.size() << " B\n";
}

// The Linux console's set has a block of its own; tmux and screen use SO and SI for the set.
TEST(FirstScreenInCLocale, UsesTheBlockOfTheSetWhereThereIsOne) {
  for (const char* term : {"linux", "tmux-256color", "screen"}) {
    TempDir dir;
    dir.Write("ENV.DAT", kStandardSettings);
    PtyOptions options;
    options.workingDirectory = dir.Path();
    options.environment["LANG"] = "C";
    options.environment["TERM"] = term;
    PtySession session(options);
    ASSERT_TRUE(session.WaitForText(12, 24, "#1 -----> ")) << term;
    ASSERT_TRUE(session.WaitForQuiet(kQuiet));
    for (const char byte : session.Output()) ASSERT_LT(static_cast<unsigned char>(byte), 0x80) << term;
    EXPECT_EQ(session.Screen().TextAt(6, 64, 9), "┌───────┐") << term;
    EXPECT_EQ(session.Screen().TextAt(12, 34, 2), "▒▒") << term;
    EXPECT_EQ(session.Screen().TextAt(23, 3, 5), "Press") << term;
    std::cout << "[ figures  ] TERM=" << term << " LANG=C: " << session.Output().size() << " B, block "
              << session.Screen().TextAt(10, 3, 1) << '\n';
  }
}

// --- Multiplexers --------------------------------------------------------------------------

DetachedResult RunCommand(const TempDir& dir, const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  return RunDetachedIn(dir.Path(), argv, env, {}, 10);
}

// A tmux server of the test's own (its own socket, no configuration), killed at the end.
class PrivateTmux {
 public:
  explicit PrivateTmux(const TempDir& dir) : dir_(dir), socket_((dir / "tmux.sock").string()) {}
  ~PrivateTmux() { Command({"kill-server"}); }
  PrivateTmux(const PrivateTmux&) = delete;
  PrivateTmux& operator=(const PrivateTmux&) = delete;

  DetachedResult Command(std::vector<std::string> args) const {
    std::vector<std::string> argv = {"/usr/bin/tmux", "-u", "-S", socket_, "-f", "/dev/null"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunCommand(dir_, argv, {"PATH=/usr/bin:/bin", "HOME=" + dir_.Path().string(), "LANG=C.UTF-8"});
  }

 private:
  const TempDir& dir_;
  std::string socket_;
};

// tmux of Debian 12 with the common `default-terminal xterm-256color`: it repeats nothing beyond
// ASCII, so a REP would show here. A client of its own runs on the test's terminal, which is read
// back cell by cell: what a person sees in the pane.
TEST(FirstScreenInTmux, HoldsTheWholeScreen) {
  TempDir dir;
  dir.Write("ENV.DAT", kStandardSettings);
  const std::filesystem::path conf = dir.Write("tmux.conf", "set -g status off\nset -g default-terminal xterm-256color\n");
  PrivateTmux tmux(dir);
  PtyOptions options;
  options.workingDirectory = dir.Path();
  options.argv = {"/usr/bin/tmux", "-u", "-S", (dir / "tmux.sock").string(), "-f", conf.string(), "new-session",
                  "-x", "80", "-y", "25", std::string("exec '") + ENVELOPE_BINARY + "'"};
  PtySession outer(options);
  const ::testing::AssertionResult shown = outer.WaitForText(12, 24, "#1 -----> ", Duration{10000});
  if (shown) {
    EXPECT_TRUE(outer.WaitForQuiet(kQuiet));
    EXPECT_EQ(tmux.Command({"display", "-p", "#{pane_height} #{pane_width}"}).out, "25 80\n");
    EXPECT_EQ(tmux.Command({"show-options", "-gv", "default-terminal"}).out, "xterm-256color\n");
    EXPECT_TRUE(ScreenMatches(outer.Screen(), kMainText, {}));
    EXPECT_TRUE(InkAndPaperMatch(outer.Screen(), kMainColours));
  }
  tmux.Command({"kill-server"});
  EXPECT_NE(outer.WaitForExit(Duration{5000}), kStillRunning);
  ASSERT_TRUE(shown);
}

// GNU screen started from a terminal that exported COLORTERM=truecolor, with TERM=screen (8
// colours), with the TERM it sets by itself there (screen.xterm-256color) and with the
// TERM=xterm-256color screen users commonly set inside (an entry claiming bce, which screen
// lacks): what screen shows on the outer terminal, cell by cell.
class FirstScreenInGnuScreen : public ::testing::TestWithParam<const char*> {};

TEST_P(FirstScreenInGnuScreen, KeepsItsColours) {
  TempDir dir;
  dir.Write("ENV.DAT", kStandardSettings);
  const std::filesystem::path screenDir = dir / "screens";
  ASSERT_EQ(mkdir(screenDir.c_str(), 0700), 0);
  const std::filesystem::path rc = dir.Write("screenrc", "startup_message off\n");
  const std::string session = "envelope-test";
  PtyOptions options;
  options.workingDirectory = dir.Path();
  options.environment["SCREENDIR"] = screenDir.string();
  options.environment["COLORTERM"] = "truecolor";
  // screen picks screen.<outer TERM> where that entry exists, whatever -T says: TERM=screen is
  // given to the program itself.
  options.argv = {"/usr/bin/screen", "-c", rc.string(), "-S", session};
  if (*GetParam() != '\0') options.argv.insert(options.argv.end(), {"/usr/bin/env", std::string("TERM=") + GetParam()});
  options.argv.push_back(ENVELOPE_BINARY);
  {
    PtySession outer(options);
    const ::testing::AssertionResult shown = outer.WaitForText(12, 24, "#1 -----> ", Duration{10000});
    if (shown) {
      EXPECT_TRUE(outer.WaitForQuiet(kQuiet));
      EXPECT_TRUE(ScreenMatches(outer.Screen(), kMainText, {}));
      EXPECT_TRUE(InkAndPaperMatch(outer.Screen(), kMainColours));
    }
    RunCommand(dir, {"/usr/bin/screen", "-S", session, "-X", "quit"},
               {"PATH=/usr/bin:/bin", "HOME=" + dir.Path().string(), "SCREENDIR=" + screenDir.string()});
    EXPECT_NE(outer.WaitForExit(Duration{5000}), kStillRunning);
    ASSERT_TRUE(shown);
  }
}

INSTANTIATE_TEST_SUITE_P(Terms, FirstScreenInGnuScreen, ::testing::Values("screen", "", "xterm-256color"),
                         [](const auto& info) {
                           const std::string_view term = info.param;
                           return std::string(term.empty() ? "ItsOwnTerm" : term == "screen" ? "Screen" : "XtermInside");
                         });

}  // namespace
}  // namespace envelope::test
