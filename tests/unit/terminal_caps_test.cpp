#include "platform/terminal/terminal_caps.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>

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

TEST(TerminalCaps, ColourDepthFromEnvironmentAndTerminfo) {
  struct Case {
    TerminalFacts facts;
    ColorDepth want;
  };
  TerminalFacts truecolor = Entry("xterm-256color", 256);
  truecolor.colorTerm = "truecolor";
  TerminalFacts bits24 = Entry("xterm", 8);
  bits24.colorTerm = "24bit";
  TerminalFacts rgb = Entry("xterm-direct", 0x1000000);
  rgb.rgb = true;
  TerminalFacts otherColorTerm = Entry("xterm-256color", 256);
  otherColorTerm.colorTerm = "yes";
  TerminalFacts none;  // no TERM, no entry: xterm's forms
  const Case cases[] = {
      {truecolor, ColorDepth::TrueColor},       {bits24, ColorDepth::TrueColor},
      {rgb, ColorDepth::TrueColor},             {otherColorTerm, ColorDepth::Palette256},
      {Entry("xterm-256color", 256), ColorDepth::Palette256},
      {Entry("xterm-16color", 16), ColorDepth::Ansi16},
      {Entry("xterm", 8), ColorDepth::Ansi8},   {Entry("vt100", -1), ColorDepth::Ansi8},
      {Entry("linux", 8, false), ColorDepth::Ansi8},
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
  TerminalFacts tmux = Entry("screen-256color", 256, false);
  tmux.insideTmux = true;
  const Case cases[] = {
      {Entry("xterm-256color", 256), CursorShapes::Decscusr, true},
      {Entry("screen-256color", 256, false), CursorShapes::None, true},
      {tmux, CursorShapes::Decscusr, true},
      {Entry("linux", 8, false), CursorShapes::LinuxConsole, false},
      {TerminalFacts{}, CursorShapes::Decscusr, true},
  };
  for (const Case& c : cases) {
    const RenderCaps caps = DecideRenderCaps(c.facts);
    EXPECT_EQ(caps.shapes, c.shapes) << c.facts.term;
    EXPECT_EQ(caps.mayRequestResize, c.resize) << c.facts.term;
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
}

}  // namespace
}  // namespace envelope::platform
