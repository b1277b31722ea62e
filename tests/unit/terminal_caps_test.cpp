#include "platform/terminal/terminal_caps.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace envelope::platform {
namespace {

TerminalFacts Entry(const char* term, int colors, bool ss = true) {
  TerminalFacts facts;
  facts.term = term;
  facts.entryFound = true;
  facts.colors = colors;
  facts.hasSs = ss;
  facts.autoMargins = facts.lateWrap = facts.backColorErase = facts.eraseChars = true;
  return facts;
}

TerminalFacts WithColorTerm(TerminalFacts facts, const char* colorTerm) {
  facts.colorTerm = colorTerm;
  return facts;
}

TerminalFacts InScreen(TerminalFacts facts) {
  facts.insideScreen = true;
  return facts;
}

TerminalFacts OnConsoleDevice(TerminalFacts facts) {
  facts.linuxConsole = true;
  return facts;
}

// COLORTERM raises only an entry that can take it; the console keeps its own colours.
TEST(TerminalCaps, ColourDepthFromEnvironmentAndTerminfo) {
  struct Case {
    TerminalFacts facts;
    ColorDepth want;
  };
  TerminalFacts rgb = Entry("xterm-direct", 0x1000000);
  rgb.rgb = true;
  TerminalFacts none;  // no TERM, no entry: xterm's forms
  const Case cases[] = {
      {WithColorTerm(Entry("xterm-256color", 256), "truecolor"), ColorDepth::TrueColor},
      {WithColorTerm(Entry("tmux-256color", 256), "24bit"), ColorDepth::TrueColor},
      {WithColorTerm(Entry("xterm", 8), "24bit"), ColorDepth::Ansi8},
      {WithColorTerm(Entry("screen", 8, false), "truecolor"), ColorDepth::Ansi8},
      {WithColorTerm(Entry("screen.xterm-256color", 256, false), "truecolor"), ColorDepth::Palette256},
      {WithColorTerm(InScreen(Entry("xterm-256color", 256)), "truecolor"), ColorDepth::Palette256},
      {WithColorTerm(Entry("vt100", -1, false), "truecolor"), ColorDepth::None},
      {rgb, ColorDepth::TrueColor},
      {WithColorTerm(Entry("xterm-256color", 256), "yes"), ColorDepth::Palette256},
      {Entry("xterm-256color", 256), ColorDepth::Palette256},
      {Entry("xterm-16color", 16), ColorDepth::Ansi16},
      {Entry("xterm", 8), ColorDepth::Ansi8},
      {Entry("vt100", -1), ColorDepth::None},
      {Entry("linux", 8, false), ColorDepth::Ansi8Bold},
      {WithColorTerm(OnConsoleDevice(Entry("xterm-256color", 256)), "truecolor"), ColorDepth::Ansi8Bold},
      {none, ColorDepth::Ansi16},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecideRenderCaps(c.facts).colors, c.want) << c.facts.term << " / " << c.facts.colorTerm;
  }
}

TEST(TerminalCaps, CursorShapesAndResizeRequest) {
  struct Case {
    TerminalFacts facts;
    CursorShapes shapes;
    bool resize;
  };
  const Case cases[] = {
      {Entry("xterm-256color", 256), CursorShapes::Decscusr, true},
      {Entry("tmux-256color", 256), CursorShapes::Decscusr, true},
      {Entry("xterm-kitty", 256, false), CursorShapes::Decscusr, true},
      {Entry("rxvt-unicode-256color", 256, false), CursorShapes::Decscusr, true},
      {Entry("rxvt-unicode", 88, false), CursorShapes::Decscusr, true},
      {Entry("mlterm", 256, false), CursorShapes::Decscusr, true},
      {Entry("mlterm-256color", 256, false), CursorShapes::Decscusr, true},
      {Entry("screen-256color", 256, false), CursorShapes::None, true},
      {Entry("putty-256color", 256, false), CursorShapes::None, true},
      {Entry("xterm-kittyish", 256, false), CursorShapes::None, true},
      {Entry("linux", 8, false), CursorShapes::LinuxConsole, false},
      {OnConsoleDevice(Entry("xterm-256color", 256)), CursorShapes::LinuxConsole, false},
      {TerminalFacts{}, CursorShapes::None, true},
  };
  for (const Case& c : cases) {
    const RenderCaps caps = DecideRenderCaps(c.facts);
    EXPECT_EQ(caps.shapes, c.shapes) << c.facts.term;
    EXPECT_EQ(caps.mayRequestResize, c.resize) << c.facts.term;
  }
}

// Full blocks are painted blanks on every terminal: a font's block leaves seams between cells.
TEST(TerminalCaps, FullBlocksPaintedEverywhere) {
  for (const TerminalFacts& facts : {Entry("linux", 8, false), OnConsoleDevice(Entry("xterm-256color", 256)),
                                     Entry("vt100", -1, false), Entry("xterm-256color", 256),
                                     Entry("screen", 8, false), Entry("mlterm", 256, false), TerminalFacts{}}) {
    EXPECT_TRUE(DecideRenderCaps(facts).paintFullBlocks) << facts.term;
  }
}

// GNU screen erases in the default colours whatever entry the window was given: inside it
// (STY set, or TERM screen*) bce is never trusted.
TEST(TerminalCaps, NoBackColourEraseInsideGnuScreen) {
  struct Case {
    TerminalFacts facts;
    bool bce;
  };
  const Case cases[] = {
      {Entry("xterm-256color", 256), true},
      {InScreen(Entry("xterm-256color", 256)), false},
      {Entry("screen.xterm-256color", 256, false), false},
      {Entry("screen-256color", 256, false), false},
      {Entry("tmux-256color", 256), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecideRenderCaps(c.facts).backColorErase, c.bce) << c.facts.term << (c.facts.insideScreen ? " STY" : "");
  }
}

// REP is relied on only outside a UTF-8 locale, and never on the console.
TEST(TerminalCaps, RepeatOnlyOutsideUtf8) {
  struct Case {
    const char* codeset;
    bool console;
    bool repeat;
  };
  const Case cases[] = {{"UTF-8", false, false}, {"", false, false}, {"ANSI_X3.4-1968", false, true},
                        {"ISO-8859-1", false, true}, {"ANSI_X3.4-1968", true, false}};
  for (const Case& c : cases) {
    TerminalFacts facts = Entry("xterm-256color", 256);
    facts.repeatChar = true;
    facts.codeset = c.codeset;
    facts.linuxConsole = c.console;
    const RenderCaps caps = DecideRenderCaps(facts);
    EXPECT_EQ(caps.repeatChar, c.repeat) << c.codeset;
    EXPECT_EQ(caps.utf8, std::string_view(c.codeset).empty() || std::string_view(c.codeset) == "UTF-8");
  }
}

TEST(TerminalCaps, MarginAndEraseBehaviourFromTheEntry) {
  TerminalFacts screen = Entry("screen", 8, false);
  screen.backColorErase = false;
  screen.eraseChars = false;
  const RenderCaps caps = DecideRenderCaps(screen);
  EXPECT_FALSE(caps.backColorErase);
  EXPECT_FALSE(caps.eraseChars);
  EXPECT_TRUE(caps.autoMargins && caps.lateWrap);
  TerminalFacts vt = Entry("vt52ish", -1, false);
  vt.lateWrap = false;
  EXPECT_FALSE(DecideRenderCaps(vt).lateWrap);
}

// The installed terminfo database, read through tinfo.
TEST(TerminalCaps, ReadsTheTerminfoDatabase) {
  const char* oldTerm = std::getenv("TERM");
  const std::string saved = oldTerm ? oldTerm : "";
  const int fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  setenv("TERM", "xterm-256color", 1);
  TerminalFacts xterm = ReadTerminalFacts(fd);
  setenv("TERM", "linux", 1);
  TerminalFacts linux_console = ReadTerminalFacts(fd);
  setenv("TERM", "screen", 1);
  TerminalFacts screen = ReadTerminalFacts(fd);
  setenv("TERM", "no-such-terminal-here", 1);
  TerminalFacts unknown = ReadTerminalFacts(fd);
  close(fd);
  if (oldTerm) setenv("TERM", saved.c_str(), 1); else unsetenv("TERM");

  EXPECT_TRUE(xterm.entryFound);
  EXPECT_EQ(xterm.colors, 256);
  EXPECT_TRUE(xterm.hasSs && xterm.autoMargins && xterm.lateWrap && xterm.backColorErase && xterm.eraseChars);
  EXPECT_TRUE(linux_console.entryFound);
  EXPECT_EQ(linux_console.colors, 8);
  EXPECT_FALSE(linux_console.hasSs);
  EXPECT_FALSE(unknown.entryFound);
  EXPECT_FALSE(xterm.linuxConsole);  // /dev/null is no console
  EXPECT_EQ(xterm.enterAcs, "\x1b(0");
  EXPECT_EQ(screen.enterAcs, "\x0e");
  EXPECT_EQ(screen.enableAcs, "\x1b(B\x1b)0");
  EXPECT_NE(screen.acsc.find("00"), std::string::npos);
}

}  // namespace
}  // namespace envelope::platform
