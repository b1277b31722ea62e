#include "platform/terminal/terminal_renderer.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <regex>
#include <string>

#include "codepage/screen_glyphs.hpp"
#include "platform/terminal/terminal_colors.hpp"
#include "seen_display.hpp"

namespace envelope::platform {
namespace {

using test::SeenCell;
using test::SeenDisplay;

RenderCaps Caps(ColorDepth depth, bool bce = true) {
  RenderCaps caps;
  caps.colors = depth;
  caps.backColorErase = bce;
  caps.eraseChars = bce;
  return caps;
}

std::string Describe(const RenderCaps& caps) {
  return "depth " + std::to_string(static_cast<int>(caps.colors)) + " bce " + std::to_string(caps.backColorErase) +
         " xenl " + std::to_string(caps.lateWrap);
}

// Every cell of the image's visible part as the terminal shows it: the glyph, the background,
// the foreground where a glyph shows it, blink; nothing in the terminal's default colours.
void ExpectShows(const SeenDisplay& vt, const ScreenImage& image, const std::string& context,
                 bool skipBottomRight = false) {
  int faults = 0;
  for (int row = 1; row <= std::min(vt.Rows(), kRows); ++row) {
    for (int col = 1; col <= std::min(vt.Cols(), kColumns); ++col) {
      if (skipBottomRight && row == vt.Rows() && col == vt.Cols()) continue;
      const Cell want = image.At(row, col);
      const SeenCell seen = vt.At(row, col);
      const std::uint8_t code = want.code == 0 ? 32 : want.code;
      // Without colours every cell is in the terminal's own; with eight the nearest of them.
      const bool coloured = vt.Depth() != ColorDepth::None;
      const std::uint8_t attr = VisibleAttr(vt.Depth(), want.attr);
      bool ok = seen.code == code && seen.bg == (coloured ? (attr >> 4) & 7 : -1);
      if (!seen.Blank()) {
        ok = ok && seen.fg == (coloured ? attr & 15 : -1) && seen.blink == ((attr & 0x80) != 0);
      }
      if (!ok && ++faults <= 5) {
        ADD_FAILURE() << context << ": cell " << row << "," << col << " wants code " << int(code) << " attr "
                      << int(want.attr) << ", shows code " << int(seen.code) << " fg " << seen.fg << " bg "
                      << seen.bg << " blink " << seen.blink;
      }
    }
  }
  EXPECT_EQ(vt.LinesScrolledOff(), 0) << context;
}

void ExpectCursor(const SeenDisplay& vt, const ScreenImage& image, const std::string& context) {
  if (image.cursor == CursorShape::Hidden) {
    EXPECT_FALSE(vt.CursorVisible()) << context;
    return;
  }
  EXPECT_TRUE(vt.CursorVisible()) << context;
  EXPECT_EQ(vt.CursorRow(), image.cursorRow) << context;
  EXPECT_EQ(vt.CursorCol(), std::min(image.cursorColumn, kColumns)) << context;
  EXPECT_EQ(vt.CursorShape(), image.cursor == CursorShape::Underline ? VTERM_PROP_CURSORSHAPE_UNDERLINE
                                                                     : VTERM_PROP_CURSORSHAPE_BLOCK)
      << context;
}

ScreenImage RandomImage(std::mt19937& rng) {
  ScreenImage image;
  std::uniform_int_distribution<int> byte(0, 255);
  for (Cell& cell : image.cells) cell = {static_cast<std::uint8_t>(byte(rng)), static_cast<std::uint8_t>(byte(rng))};
  return image;
}

void RandomCursor(ScreenImage& image, std::mt19937& rng) {
  image.cursorRow = std::uniform_int_distribution<int>(1, kRows)(rng);
  image.cursorColumn = std::uniform_int_distribution<int>(1, kColumns + 1)(rng);
  image.cursor = static_cast<CursorShape>(std::uniform_int_distribution<int>(0, 2)(rng));
}

// The changes a screen goes through: a few cells, a run written in one colour, a clear, a scroll.
void Change(ScreenImage& image, std::mt19937& rng) {
  std::uniform_int_distribution<int> byte(0, 255), kind(0, 10), row(1, kRows), col(1, kColumns);
  const auto attr = static_cast<std::uint8_t>(byte(rng));
  switch (kind(rng)) {
    case 0:  // clear
      for (Cell& cell : image.cells) cell = {32, attr};
      break;
    case 1:  // scroll of rows 1-24
      for (int r = 1; r < 24; ++r)
        for (int c = 1; c <= kColumns; ++c) image.At(r, c) = image.At(r + 1, c);
      for (int c = 1; c <= kColumns; ++c) image.At(24, c) = {32, attr};
      break;
    case 2:
    case 3: {  // a run of text in one colour
      const int r = row(rng);
      for (int c = col(rng), n = col(rng); c <= kColumns && n > 0; ++c, --n) {
        image.At(r, c) = {static_cast<std::uint8_t>(byte(rng) % 3 == 0 ? 32 : byte(rng)), attr};
      }
      break;
    }
    case 4:
    case 5: {  // a run of blanks in one colour, as when the rest of a line is cleared
      const int r = row(rng);
      for (int c = col(rng), n = col(rng); c <= kColumns && n > 0; ++c, --n) image.At(r, c) = {32, attr};
      break;
    }
    default:  // scattered cells
      for (int n = std::uniform_int_distribution<int>(1, 12)(rng); n > 0; --n) {
        image.At(row(rng), col(rng)) = {static_cast<std::uint8_t>(byte(rng)), static_cast<std::uint8_t>(byte(rng))};
      }
  }
  RandomCursor(image, rng);
}

RenderCaps WithRepeat(RenderCaps caps) {
  caps.repeatChar = true;
  return caps;
}

const RenderCaps kCapsTable[] = {
    Caps(ColorDepth::TrueColor), Caps(ColorDepth::Palette256), Caps(ColorDepth::Ansi16),
    Caps(ColorDepth::Ansi8),     Caps(ColorDepth::Ansi8Bold), Caps(ColorDepth::None), Caps(ColorDepth::None, false),
    Caps(ColorDepth::TrueColor, false), Caps(ColorDepth::Ansi16, false),
    WithRepeat(Caps(ColorDepth::Palette256)), WithRepeat(Caps(ColorDepth::Ansi16, false)),
};

TEST(TerminalRenderer, FullRepaintShowsEveryCellInEachColourMode) {
  std::mt19937 rng(1);
  for (const RenderCaps& caps : kCapsTable) {
    ScreenImage image = RandomImage(rng);
    RandomCursor(image, rng);
    SeenDisplay vt(kRows, kColumns, caps.colors);
    vt.Feed("\x1b[107m\x1b[2J");  // a terminal with a white background
    TerminalRenderer renderer(caps);
    vt.Feed(renderer.Render(image, kRows, kColumns));
    ExpectShows(vt, image, Describe(caps));
    ExpectCursor(vt, image, Describe(caps));
  }
}

TEST(TerminalRenderer, IncrementalRendersShowTheSameAsFullRepaints) {
  for (const RenderCaps& caps : kCapsTable) {
    std::mt19937 rng(7);
    ScreenImage image = RandomImage(rng);
    SeenDisplay incremental(kRows, kColumns, caps.colors);
    TerminalRenderer renderer(caps);
    incremental.Feed(renderer.Render(image, kRows, kColumns));
    for (int step = 0; step < 100 && !HasFailure(); ++step) {
      Change(image, rng);
      incremental.Feed(renderer.Render(image, kRows, kColumns));
      SeenDisplay full(kRows, kColumns, caps.colors);
      full.Feed(TerminalRenderer(caps).Render(image, kRows, kColumns));
      const std::string context = Describe(caps) + " step " + std::to_string(step);
      ExpectShows(incremental, image, context);
      ExpectShows(full, image, context + " (full)");
      ExpectCursor(incremental, image, context);
    }
  }
}

// An image whose writes are tracked is compared only where it was written: a cell changed
// without being recorded is not looked at (the model records every write), one recorded is
// drawn; after an invalidation everything is compared again.
TEST(TerminalRenderer, ComparesOnlyTheCellsAnImageSaysWereWritten) {
  ScreenImage image;
  for (Cell& cell : image.cells) cell = {32, 0x17};
  image.touched.Track();
  TerminalRenderer renderer(Caps(ColorDepth::TrueColor));
  renderer.Render(image, kRows, kColumns);
  image.touched.Clear();
  image.At(3, 10) = {'Q', 0x17};  // not recorded
  image.At(7, 20) = {'R', 0x17};
  image.touched.Touch(7, 20);
  const std::string out = renderer.Render(image, kRows, kColumns);
  EXPECT_NE(out.find('R'), std::string::npos) << out;
  EXPECT_EQ(out.find('Q'), std::string::npos) << out;
  image.touched.Clear();
  renderer.Invalidate();
  EXPECT_NE(renderer.Render(image, kRows, kColumns).find('Q'), std::string::npos);
}

TEST(TerminalRenderer, NothingChangedSendsNothing) {
  std::mt19937 rng(3);
  ScreenImage image = RandomImage(rng);
  image.cursor = CursorShape::Underline;
  TerminalRenderer renderer(Caps(ColorDepth::TrueColor));
  renderer.Render(image, kRows, kColumns);
  EXPECT_EQ(renderer.Render(image, kRows, kColumns), "");
}

TEST(TerminalRenderer, InvalidateRepaintsEverything) {
  std::mt19937 rng(4);
  const ScreenImage image = RandomImage(rng);
  TerminalRenderer renderer(Caps(ColorDepth::TrueColor));
  SeenDisplay vt(kRows, kColumns);
  vt.Feed(renderer.Render(image, kRows, kColumns));
  vt.Feed("\x1b[0m\x1b[2J\x1b[Hgarbage");  // e.g. the shell wrote there while the program was stopped
  renderer.Invalidate();
  vt.Feed(renderer.Render(image, kRows, kColumns));
  ExpectShows(vt, image, "after invalidate");
}

// --- Colours -------------------------------------------------------------------------------

TEST(TerminalRenderer, DefaultColoursNeverShow) {
  // On a white-background terminal, a blue screen is blue everywhere, the blanks included.
  for (const RenderCaps& caps : kCapsTable) {
    if (caps.colors == ColorDepth::None) continue;  // nothing but the terminal's own colours there
    ScreenImage image;
    for (Cell& cell : image.cells) cell = {32, 0x17};
    image.At(1, 1) = {'A', 0x17};
    SeenDisplay vt(kRows, kColumns, caps.colors);
    vt.Feed("\x1b[107m\x1b[2J");
    vt.Feed(TerminalRenderer(caps).Render(image, kRows, kColumns));
    for (int row = 1; row <= kRows; ++row)
      for (int col = 1; col <= kColumns; ++col) ASSERT_EQ(vt.At(row, col).bg, 1) << Describe(caps) << " " << row << "," << col;
    EXPECT_EQ(vt.At(1, 1).fg, 7) << Describe(caps);
  }
}

TEST(TerminalRenderer, SgrSelectsEachColourInEachMode) {
  struct Case {
    ColorDepth depth;
    std::uint8_t attr;
    const char* sgr;
  };
  const Case cases[] = {
      {ColorDepth::TrueColor, 0x17, "\x1b[0;38;2;170;170;170;48;2;0;0;170m"},
      {ColorDepth::TrueColor, 0x6E, "\x1b[0;38;2;255;255;85;48;2;170;85;0m"},
      {ColorDepth::Palette256, 0x17, "\x1b[0;38;5;248;48;5;19m"},
      {ColorDepth::Palette256, 0x08, "\x1b[0;38;5;240;48;5;16m"},
      // DOS numbers blue 1, red 4, cyan 3, brown 6; ANSI numbers them 4, 1, 6, 3.
      {ColorDepth::Ansi16, 0x41, "\x1b[0;34;41m"},
      {ColorDepth::Ansi16, 0x14, "\x1b[0;31;44m"},
      {ColorDepth::Ansi16, 0x63, "\x1b[0;36;43m"},
      {ColorDepth::Ansi16, 0x3E, "\x1b[0;93;46m"},
      {ColorDepth::Ansi16, 0x97, "\x1b[0;5;37;44m"},
      {ColorDepth::Ansi8Bold, 0x19, "\x1b[0;1;34;44m"},
      {ColorDepth::Ansi8Bold, 0x07, "\x1b[0;37;40m"},
      // Eight colours: light blue is nearest to blue, yellow to light grey, dark grey to brown.
      {ColorDepth::Ansi8, 0x19, "\x1b[0;34;44m"},
      {ColorDepth::Ansi8, 0x1E, "\x1b[0;37;44m"},
      {ColorDepth::Ansi8, 0x78, "\x1b[0;33;47m"},
      {ColorDepth::None, 0x17, "\x1b[0m"},
      {ColorDepth::None, 0x97, "\x1b[5m"},
  };
  for (const Case& c : cases) {
    ScreenImage image;
    for (Cell& cell : image.cells) cell = {'x', c.attr};
    RenderCaps caps = Caps(c.depth, false);
    const std::string out = TerminalRenderer(caps).Render(image, kRows, kColumns);
    EXPECT_NE(out.find(c.sgr), std::string::npos) << int(c.attr) << " in mode " << int(c.depth) << ": " << out.substr(0, 40);
  }
}

// --- Glyphs --------------------------------------------------------------------------------

TEST(TerminalRenderer, NoStoredByteReachesTheTerminalRaw) {
  ScreenImage image;
  for (int i = 0; i < 256; ++i) image.cells[i] = {static_cast<std::uint8_t>(i), 0x07};
  const std::string out = TerminalRenderer(Caps(ColorDepth::TrueColor)).Render(image, kRows, kColumns);
  // The only control bytes are the renderer's own: ESC of its sequences, CR, LF, BS.
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto b = static_cast<unsigned char>(out[i]);
    if (b < 32 || b == 127) {
      EXPECT_TRUE(b == 0x1b || b == '\r' || b == '\n' || b == '\b') << "byte " << int(b) << " at " << i;
    }
  }
  SeenDisplay vt(kRows, kColumns);
  vt.Feed(out);
  ExpectShows(vt, image, "all codes");
  EXPECT_EQ(vt.At(1, 17).code, 16);  // the right-pointing triangle U+25BA
  EXPECT_EQ(vt.At(1, 8).code, 7);    // the bullet, not a bell
}

// Where the locale is not UTF-8: the locale's own characters, the terminal's alternate set for
// lines and shades, the nearest ASCII elsewhere, and never a byte of UTF-8.
RenderCaps CLocaleCaps(ColorDepth depth, const char* codeset = "ANSI_X3.4-1968") {
  RenderCaps caps = Caps(depth);
  caps.utf8 = false;
  caps.codeset = codeset;
  caps.acsc = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";  // a VT100's: no block
  caps.enterAcs = "\x0e";
  caps.exitAcs = "\x0f";
  caps.enableAcs = "\x1b(B\x1b)0";
  return caps;
}

TEST(TerminalGlyphs, OutsideUtf8) {
  const GlyphSet ascii(CLocaleCaps(ColorDepth::Palette256));
  struct Case {
    std::uint8_t code;
    const char* bytes;
    bool alternate;
  };
  const Case cases[] = {
      {'A', "A", false}, {196, "q", true},  {186, "x", true},  {214, "l", true},  {183, "k", true},
      {211, "m", true},  {189, "j", true},  {176, "a", true},  {155, "c", false}, {130, "e", false},
      {1, "o", false},   {0, " ", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ascii.Of(c.code).Bytes(), c.bytes) << int(c.code);
    EXPECT_EQ(ascii.Of(c.code).alternate, c.alternate) << int(c.code);
  }
  EXPECT_TRUE(ascii.Of(219).solid);  // no block in the set: painted, or '#'
  EXPECT_EQ(ascii.Of(219).Bytes(), "#");
  // A set with a block of its own; a codeset with the cent sign and the accents.
  RenderCaps console = CLocaleCaps(ColorDepth::Ansi8Bold, "ISO-8859-1");
  console.acsc += "00";
  const GlyphSet latin1(console);
  EXPECT_EQ(latin1.Of(219).Bytes(), "0");
  EXPECT_TRUE(latin1.Of(219).alternate);
  EXPECT_EQ(latin1.Of(155).Bytes(), "\xa2");
  EXPECT_EQ(latin1.Of(130).Bytes(), "\xe9");
  EXPECT_EQ(latin1.Of(196).Bytes(), "q");  // not in Latin-1
  // UTF-8 takes every glyph as it is.
  const GlyphSet utf8(Caps(ColorDepth::Palette256));
  EXPECT_EQ(utf8.Of(219).Bytes(), codepage::Cp437Utf8(219));
  EXPECT_FALSE(utf8.UsesAlternateSet());
}

TEST(TerminalRenderer, CLocaleScreenIsAsciiWithTheAlternateSet) {
  ScreenImage image;
  for (Cell& cell : image.cells) cell = {32, 0x17};
  const std::uint8_t stamp[] = {214, 196, 196, 183, 'x', 219, 219};
  for (int i = 0; i < 7; ++i) image.At(6, 10 + i) = {stamp[i], 0x70};
  TerminalRenderer renderer(CLocaleCaps(ColorDepth::Palette256));
  const std::string out = renderer.Render(image, kRows, kColumns);
  for (const char byte : out) ASSERT_LT(static_cast<unsigned char>(byte), 0x80);
  EXPECT_NE(out.find("\x1b(B\x1b)0\x0f"), std::string::npos);  // set up once, left
  EXPECT_NE(out.find("\x0e\x1b[6;10Hlqqk\x0fx"), std::string::npos) << out;  // in and out around the lines
  EXPECT_EQ(out.find('#'), std::string::npos);                // the blocks are painted blanks
  SeenDisplay vt(kRows, kColumns, ColorDepth::Palette256);
  vt.Feed(out);
  EXPECT_EQ(vt.At(6, 15).code, 32);
  EXPECT_EQ(vt.At(6, 15).bg, 0);  // black on light grey: painted black
  EXPECT_EQ(vt.At(6, 14).code, 'x');
  EXPECT_EQ(renderer.RestoreSequence().find("\x0f") != std::string::npos, true);
}

// Full blocks as painted blanks: erased in runs where the terminal erases in colour, reverse
// video without colours; they read back as blanks in the block's colour.
TEST(TerminalRenderer, PaintsFullBlocksWhereAskedTo) {
  ScreenImage image;
  for (Cell& cell : image.cells) cell = {32, 0x17};
  for (int c = 3; c <= 76; ++c) image.At(10, c) = {219, 0x17};
  image.At(10, 40) = {'A', 0x70};
  struct Case {
    ColorDepth depth;
    bool bce;
    const char* wants;  // a sequence the output holds
    std::size_t most;   // bytes at most
  };
  const Case cases[] = {
      {ColorDepth::Ansi8Bold, true, "\x1b[47m\x1b[37X", 80},
      {ColorDepth::Palette256, true, "\x1b[48;5;248m\x1b[37X", 100},
      {ColorDepth::None, false, "\x1b[7m ", 120},
  };
  for (const Case& c : cases) {
    RenderCaps caps = Caps(c.depth, c.bce);
    caps.paintFullBlocks = true;
    const std::string out = TerminalRenderer(caps).Render(image, kRows, kColumns);
    EXPECT_NE(out.find(c.wants), std::string::npos) << Describe(caps) << ": " << out;
    EXPECT_EQ(out.find(codepage::Cp437Utf8(219)), std::string::npos) << Describe(caps);
    EXPECT_LE(out.size(), c.most) << Describe(caps);
    SeenDisplay vt(kRows, kColumns, c.depth);
    vt.Feed(out);
    EXPECT_EQ(vt.At(10, 3).code, 32);
    EXPECT_EQ(vt.At(10, 40).code, 'A');
    if (c.depth != ColorDepth::None) {
      EXPECT_EQ(vt.At(10, 3).bg, 7) << Describe(caps);
      EXPECT_EQ(vt.At(10, 2).bg, 1) << Describe(caps);
    }
  }
}

// A repaint of a screen of blocks without colours clears plainly and writes every block: an erase
// in reverse video would leave plain blanks.
TEST(TerminalRenderer, WithoutColoursARepaintWritesEveryPaintedBlock) {
  ScreenImage image;
  for (Cell& cell : image.cells) cell = {219, 0x17};
  RenderCaps caps = Caps(ColorDepth::None, false);
  caps.paintFullBlocks = true;
  const std::string out = TerminalRenderer(caps).Render(image, kRows, kColumns);
  EXPECT_EQ(out.find("\x1b[0m\x1b[2J"), std::string("\x1b[?25l").size()) << out.substr(0, 40);
  EXPECT_GE(std::count(out.begin(), out.end(), ' '), kRows * kColumns - 1);
}

// Without colours nothing but blink and reverse is set, and blank cells a cleared screen already
// shows are not written, whatever their colours.
TEST(TerminalRenderer, WithoutColoursBlanksAreNotWritten) {
  ScreenImage image;
  for (Cell& cell : image.cells) cell = {32, 0x17};
  for (int c = 1; c <= 80; ++c) image.At(5, c) = {32, 0x70};
  image.At(1, 25) = {'H', 0x17};
  image.At(7, 5) = {'W', 0x70};
  TerminalRenderer renderer(Caps(ColorDepth::None, false));
  const std::string out = renderer.Render(image, kRows, kColumns);
  EXPECT_LT(out.size(), 40u) << out;
  EXPECT_FALSE(std::regex_search(out, std::regex("\x1b\\[[0-9;]*(3|4|9)[0-9][;m]"))) << out;
  ScreenImage recoloured = image;
  for (Cell& cell : recoloured.cells) cell.attr = 0x07;
  EXPECT_EQ(renderer.Render(recoloured, kRows, kColumns), "");
}

// --- Sizes ---------------------------------------------------------------------------------

TEST(TerminalRenderer, LargerTerminalKeepsTheRestBlack) {
  for (bool bce : {true, false}) {
    std::mt19937 rng(5);
    ScreenImage image;
    for (Cell& cell : image.cells) cell = {32, 0x17};  // blue, with some of everything on it
    for (int i = 0; i < 10; ++i) Change(image, rng);
    SeenDisplay vt(30, 100);
    vt.Feed("\x1b[41m");
    for (int i = 0; i < 30 * 100 - 1; ++i) vt.Feed("X");
    TerminalRenderer renderer(Caps(ColorDepth::TrueColor, bce));
    vt.Feed(renderer.Render(image, 30, 100));
    ExpectShows(vt, image, bce ? "bce" : "no bce");
    for (int row = 1; row <= 30; ++row) {
      for (int col = row <= kRows ? kColumns + 1 : 1; col <= 100; ++col) {
        const SeenCell seen = vt.At(row, col);
        ASSERT_TRUE(seen.Blank() && seen.bg == 0) << row << "," << col << " bce " << bce;
      }
    }
    Change(image, rng);
    vt.Feed(renderer.Render(image, 30, 100));
    ExpectShows(vt, image, "after a change");
  }
}

TEST(TerminalRenderer, SmallerTerminalDrawsWhatFitsAndNothingOutside) {
  for (bool bce : {true, false}) {
    std::mt19937 rng(6);
    ScreenImage image = RandomImage(rng);
    TerminalRenderer renderer(Caps(ColorDepth::TrueColor, bce));
    SeenDisplay vt(20, 60);
    std::string all;
    for (int step = 0; step < 40; ++step) {
      const std::string out = renderer.Render(image, 20, 60);
      all += out;
      vt.Feed(out);
      ExpectShows(vt, image, "step " + std::to_string(step));
      const bool fits = image.cursorRow <= 20 && std::min(image.cursorColumn, kColumns) <= 60;
      if (image.cursor != CursorShape::Hidden && fits) {
        ExpectCursor(vt, image, "step " + std::to_string(step));
      } else {
        EXPECT_FALSE(vt.CursorVisible());
      }
      Change(image, rng);
    }
    // No absolute move leaves the 20 x 60 terminal.
    const std::regex cup("\x1b\\[(\\d+)(?:;(\\d+))?H");
    for (auto it = std::sregex_iterator(all.begin(), all.end(), cup); it != std::sregex_iterator(); ++it) {
      EXPECT_LE(std::stoi((*it)[1]), 20);
      if ((*it)[2].matched) {
        EXPECT_LE(std::stoi((*it)[2]), 60);
      }
    }
  }
}

TEST(TerminalRenderer, ResizeRepaintsEverythingAtTheNewSize) {
  std::mt19937 rng(8);
  const ScreenImage image = RandomImage(rng);
  TerminalRenderer renderer(Caps(ColorDepth::TrueColor));
  renderer.Render(image, 20, 60);
  SeenDisplay vt(kRows, kColumns);  // the terminal grew; what it shows now is unknown
  vt.Feed("garbage");
  vt.Feed(renderer.Render(image, kRows, kColumns));
  ExpectShows(vt, image, "grown to 80 x 25");
}

TEST(TerminalRenderer, BottomRightCellNeverScrolls) {
  ScreenImage image;
  for (Cell& cell : image.cells) cell = {'a', 0x17};
  image.At(kRows, kColumns) = {1, 0x17};  // a glyph found nowhere else
  const std::string smiley(codepage::Cp437Utf8(1));
  {
    RenderCaps caps = Caps(ColorDepth::TrueColor);  // autowrap with the late wrap: written
    SeenDisplay vt(kRows, kColumns);
    vt.Feed(TerminalRenderer(caps).Render(image, kRows, kColumns));
    ExpectShows(vt, image, "xenl");
  }
  {
    RenderCaps caps = Caps(ColorDepth::TrueColor);
    caps.lateWrap = false;  // writing it would scroll: left alone
    const std::string out = TerminalRenderer(caps).Render(image, kRows, kColumns);
    EXPECT_EQ(out.find(smiley), std::string::npos);
    SeenDisplay vt(kRows, kColumns);
    vt.Feed(out);
    ExpectShows(vt, image, "no xenl", true);
  }
}

// A run of one ASCII character in one colour is the character once and REP, up to a cell that
// differs and never onto a bottom-right cell that would scroll; what follows a REP is placed by
// an absolute move, so a terminal that ignores it loses only that run. Other characters are
// never repeated.
TEST(TerminalRenderer, RepeatsOnlyARunOfOneAsciiCharacter) {
  ScreenImage image;
  for (Cell& cell : image.cells) cell = {'#', 0x17};
  image.At(5, 41) = {'x', 0x17};
  for (const bool lateWrap : {true, false}) {
    RenderCaps caps = WithRepeat(Caps(ColorDepth::Palette256));
    caps.lateWrap = lateWrap;
    const std::string out = TerminalRenderer(caps).Render(image, kRows, kColumns);
    EXPECT_NE(out.find("#\x1b[79b"), std::string::npos);                    // a whole row
    EXPECT_NE(out.find("#\x1b[39b\x1b[5;41Hx#\x1b[38b"), std::string::npos);  // around the x
    // The last row stops before a bottom-right cell that would scroll (and one more, see below).
    EXPECT_NE(out.find(lateWrap ? "#\x1b[79b" : "#\x1b[77b\x1b[25;79H#"), std::string::npos);
    EXPECT_LT(out.size(), 1200u);
    SeenDisplay vt(kRows, kColumns, ColorDepth::Palette256);
    vt.Feed(out);
    ExpectShows(vt, image, lateWrap ? "xenl" : "no xenl", !lateWrap);
    // The same bytes without any REP: only the repeated runs are missing.
    SeenDisplay ignoring(kRows, kColumns, ColorDepth::Palette256);
    ignoring.Feed(std::regex_replace(out, std::regex("\x1b\\[[0-9]*b"), ""));
    EXPECT_EQ(ignoring.At(5, 41).code, 'x');
    EXPECT_EQ(ignoring.At(5, 42).code, '#');
    EXPECT_EQ(ignoring.At(5, 43).code, 32);
  }
  // A run that would end next to the last column stops one cell earlier.
  ScreenImage edge;
  for (Cell& cell : edge.cells) cell = {32, 0x17};
  for (int c = 60; c <= 79; ++c) edge.At(7, c) = {'a', 0x17};
  edge.At(7, 80) = {'z', 0x17};
  const std::string edgeOut = TerminalRenderer(WithRepeat(Caps(ColorDepth::Palette256))).Render(edge, kRows, kColumns);
  EXPECT_NE(edgeOut.find("a\x1b[18b\x1b[7;79Haz"), std::string::npos);
  // Short runs are written out where that is shorter; runs of other characters always are.
  ScreenImage pair;
  for (Cell& cell : pair.cells) cell = {32, 0x17};
  for (int c = 3; c <= 6; ++c) pair.At(3, c) = {'a', 0x17};
  for (int c = 1; c <= 74; ++c) pair.At(6, c) = {219, 0x17};
  const std::string pairOut = TerminalRenderer(WithRepeat(Caps(ColorDepth::Palette256))).Render(pair, kRows, kColumns);
  EXPECT_NE(pairOut.find("aaaa"), std::string::npos);
  EXPECT_EQ(pairOut.find("b"), std::string::npos);
  std::string blocks;
  for (int c = 1; c <= 74; ++c) blocks += codepage::Cp437Utf8(219);
  EXPECT_NE(pairOut.find(blocks), std::string::npos);
}

// --- Cursor --------------------------------------------------------------------------------

TEST(TerminalRenderer, CursorShapesAndVisibility) {
  struct Case {
    CursorShapes shapes;
    CursorShape shape;
    const char* sequence;  // nullptr: no shape sequence at all
  };
  const Case cases[] = {
      {CursorShapes::Decscusr, CursorShape::Underline, "\x1b[4 q"},
      {CursorShapes::Decscusr, CursorShape::HalfBlock, "\x1b[2 q"},
      {CursorShapes::LinuxConsole, CursorShape::Underline, "\x1b[?2c"},
      {CursorShapes::LinuxConsole, CursorShape::HalfBlock, "\x1b[?4c"},
      {CursorShapes::None, CursorShape::Underline, nullptr},
  };
  for (const Case& c : cases) {
    RenderCaps caps = Caps(ColorDepth::TrueColor);
    caps.shapes = c.shapes;
    TerminalRenderer renderer(caps);
    ScreenImage image;
    image.cursor = c.shape;
    image.cursorRow = 12;
    image.cursorColumn = 11;
    const std::string first = renderer.Render(image, kRows, kColumns);
    if (c.sequence) {
      EXPECT_NE(first.find(c.sequence), std::string::npos);
    } else {
      for (const char* shapeSequence : {" q", "\x1b[?2c", "\x1b[?4c"}) EXPECT_EQ(first.find(shapeSequence), std::string::npos);
    }
    EXPECT_TRUE(first.ends_with("\x1b[?25h"));
    EXPECT_NE(first.find("\x1b[?25l"), std::string::npos);  // hidden while writing
    image.cursorColumn = 12;  // a move alone: no shape, no hiding, a byte or three
    const std::string moved = renderer.Render(image, kRows, kColumns);
    EXPECT_LE(moved.size(), 3u);
    EXPECT_EQ(moved.find("\x1b[?25"), std::string::npos);
    image.cursor = CursorShape::Hidden;
    EXPECT_EQ(renderer.Render(image, kRows, kColumns), "\x1b[?25l");
  }
  // Through the emulator: DECSCUSR underline and block.
  TerminalRenderer renderer(Caps(ColorDepth::TrueColor));
  SeenDisplay vt(kRows, kColumns);
  for (CursorShape shape : {CursorShape::Underline, CursorShape::HalfBlock, CursorShape::Underline}) {
    ScreenImage image;
    image.cursor = shape;
    image.cursorRow = 25;
    image.cursorColumn = 81;  // the row-full state shows in column 80
    vt.Feed(renderer.Render(image, kRows, kColumns));
    ExpectCursor(vt, image, "shape");
  }
}

TEST(TerminalRenderer, RestoreSequenceHandsTheTerminalBack) {
  TerminalRenderer renderer(Caps(ColorDepth::TrueColor));
  EXPECT_EQ(renderer.RestoreSequence(), "");  // nothing drawn, nothing to put back
  ScreenImage image;
  image.cursor = CursorShape::Underline;
  image.cursorRow = 3;
  image.cursorColumn = 7;
  SeenDisplay vt(kRows, kColumns);
  vt.Feed(renderer.Render(image, kRows, kColumns));
  image.cursor = CursorShape::Hidden;
  image.cursorRow = 12;
  image.cursorColumn = 1;
  vt.Feed(renderer.Render(image, kRows, kColumns));
  const std::string restore = renderer.RestoreSequence();
  EXPECT_EQ(restore, "\x1b[0m\x1b[12H\x1b[?25h\x1b[0 q");
  vt.Feed(restore);
  EXPECT_TRUE(vt.CursorVisible());
  EXPECT_EQ(vt.CursorRow(), 12);
  EXPECT_EQ(vt.CursorCol(), 1);
  vt.Feed("z");
  EXPECT_EQ(vt.At(12, 1).fg, -1);  // default colours again
  EXPECT_EQ(vt.At(12, 1).bg, -1);
}

// --- Output budget -------------------------------------------------------------------------

// A main screen as the program draws it: blue, a title, an envelope panel of full blocks with a
// stamp of line drawing and shade, the entry field's prompts and dots, hints at the bottom.
struct MainScreen {
  static constexpr std::uint8_t kBlue = 0x17, kPanel = 0x07, kField = 0x70;
  std::vector<ScreenImage> steps;  // one image per screen operation

  MainScreen() {
    ScreenImage image;
    for (Cell& cell : image.cells) cell = {32, kBlue};
    steps.push_back(image);  // ClearScreen
    auto line = [&](int row, int col, const std::string& text, std::uint8_t attr) {
      for (std::size_t i = 0; i < text.size(); ++i) image.At(row, col + static_cast<int>(i)) = {static_cast<std::uint8_t>(text[i]), attr};
      image.cursorRow = row + 1;
      image.cursorColumn = 1;
      steps.push_back(image);
    };
    line(2, 26, "E N V E L O P E   P R I N T E R", kBlue);
    line(3, 26, std::string(31, '\xC4'), kBlue);
    for (int row = 5; row <= 10; ++row) {
      std::string panel(60, '\xDB');
      if (row == 5) panel.replace(48, 8, "\xD6\xC4\xC4\xC4\xC4\xC4\xC4\xB7");
      if (row >= 6 && row <= 8) panel.replace(48, 8, "\xBA\xB0\xB0\x9B\xB0\xB0\xB0\xBA");
      if (row == 9) panel.replace(48, 8, "\xD3\xC4\xC4\xC4\xC4\xC4\xC4\xBD");
      line(row, 11, panel, kPanel);
    }
    for (int row = 12; row <= 16; ++row) {
      line(row, 1, "#" + std::to_string(row - 11) + " -----> ", kBlue);
      line(row, 11, std::string(60, '.'), kField);
    }
    line(22, 5, "Type the five lines of the address; Enter ends each line.", kBlue);
    line(23, 5, "Ctrl-C ends the program.", kBlue);
    line(12, 1, "#1 -----> ", kBlue);  // the first prompt, where the typing starts
    image.cursor = CursorShape::Underline;
    image.cursorRow = 12;
    image.cursorColumn = 11;
    steps.push_back(image);
  }
};

TEST(TerminalRenderer, MainScreenFitsItsBudgetInEachMode) {
  for (ColorDepth depth : {ColorDepth::TrueColor, ColorDepth::Palette256, ColorDepth::Ansi16, ColorDepth::Ansi8}) {
    for (bool bce : {true, false}) {
      const MainScreen main;
      TerminalRenderer renderer(Caps(depth, bce));
      std::size_t total = 0;
      SeenDisplay vt(kRows, kColumns, depth);
      for (const ScreenImage& step : main.steps) {
        const std::string out = renderer.Render(step, kRows, kColumns);
        total += out.size();
        vt.Feed(out);
      }
      ExpectShows(vt, main.steps.back(), "main screen");
      EXPECT_LE(total, 8192u) << "mode " << int(depth) << " bce " << bce;
      const std::size_t once = TerminalRenderer(Caps(depth, bce)).Render(main.steps.back(), kRows, kColumns).size();
      EXPECT_LE(once, 8192u);
      std::printf("main screen, mode %d, bce %d: %zu bytes in %zu steps, %zu at once\n", int(depth), int(bce), total,
                  main.steps.size(), once);
      RecordProperty("main_screen_bytes_mode" + std::to_string(int(depth)) + (bce ? "_bce" : "_nobce"),
                     std::to_string(total) + " in steps, " + std::to_string(once) + " at once");
    }
  }
}

TEST(TerminalRenderer, TypedCharacterFitsItsBudget) {
  for (ColorDepth depth : {ColorDepth::TrueColor, ColorDepth::Palette256, ColorDepth::Ansi16, ColorDepth::Ansi8}) {
    const MainScreen main;
    ScreenImage image = main.steps.back();
    TerminalRenderer renderer(Caps(depth));
    SeenDisplay vt(kRows, kColumns, depth);
    vt.Feed(renderer.Render(image, kRows, kColumns));
    const std::string typed = "Mr. John Smith";
    for (std::size_t i = 0; i < typed.size(); ++i) {
      image.At(12, 11 + static_cast<int>(i)) = {static_cast<std::uint8_t>(typed[i]), MainScreen::kBlue};
      image.cursorColumn = 12 + static_cast<int>(i);
      const std::string out = renderer.Render(image, kRows, kColumns);
      vt.Feed(out);
      EXPECT_LE(out.size(), 32u) << "character " << i << " in mode " << int(depth);
      // The cursor stood where the character goes: the character alone, the cursor left shown.
      if (i > 0) {
        EXPECT_EQ(out, typed.substr(i, 1)) << "character " << i << " in mode " << int(depth);
      }
      if (i < 2) std::printf("typed character %zu, mode %d: %zu bytes\n", i, int(depth), out.size());
    }
    ExpectShows(vt, image, "typed");
    ExpectCursor(vt, image, "typed");
  }
}

}  // namespace
}  // namespace envelope::platform
