/*
 * Draws the title screen and the entry field on a text screen with no real display behind it, then
 * compares the cells with a picture of the characters and a second picture of the colours. Both
 * pictures have 25 rows of 80 cells, and the helpers turn a screen row into the same notation so
 * that a mismatch can be read by eye. The order matters: the title clears the screen and draws the
 * envelope, and the repaint then fills in its own cells on top. The later tests check what a
 * second repaint leaves alone and what the clear must keep.
 */
#include "app/main_screen.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "codepage/screen_glyphs.hpp"

namespace envelope {
namespace {

// Takes the place of the real display and drops whatever it is given; the tests read the cells
// back from the TextScreen itself.
class NoDisplay : public platform::Display {
 public:
  void Present(const platform::ScreenImage&) override {}
  void Bell() override {}
};

// The finished main screen: title screen drawing, then the entry-field repaint.
const char* const kMainScreen[25] = {
    "                        HP Laser Jet  Kestrelmailforge                          ",
    "                              By the Kestrel crew                               ",
    "                                                                                ",
    "                        INSERT ENVELOPE IN PRINTER NOW!                         ",
    "                                                                                ",
    "  █████████████████████████████████████████████████████████████╓───────╖████    ",
    "  █████████████████████████████████████████████████████████████║It WILL║████    ",
    "  █████████████████████████████████████████████████████████████║Be 30¢!║████    ",
    "  █████████████████████████████████████████████████████████████╙───────╜████    ",
    "  ██████████████████████████████████████████████████████████████████████████    ",
    "  ██████████████████████████████████████████████████████████████████████████    ",
    "  ███████████████████████████████░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░███████████    ",
    "  ███████████████████████████████░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░███████████    ",
    "  ███████████████████████████████░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░███████████    ",
    "  ███████████████████████████████░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░███████████    ",
    "  ███████████████████████████████░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░███████████    ",
    "  ██████████████████████████████████████████████████████████████████████████    ",
    "  ██████████████████████████████████████████████████████████████████████████    ",
    "  ██████████████████████████████████████████████████████████████████████████    ",
    "  ██████████████████████████████████████████████████████████████████████████    ",
    "                                                                                ",
    "                                                                                ",
    "  Press <Ctrl-C> to EXIT at any time.                                           ",
    "                                                                                ",
    "                                                                                ",
};

// B is 7 on 1, W is 0 on 7, K is 7 on 0.
const char* const kMainColours[25] = {
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBWWWWWWWWWBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBWWWWWWWWWBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBWWWWWWWWWBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBWWWWWWWWWBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
    "BBBBKKKKKKKKKKKKKKKBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
};

// Rows and columns count from 1. Codes become UTF-8 so that they match the picture's source text;
// a row is 80 cells but can be many more bytes, so its length says nothing about its width.
std::string TextRow(const TextScreen& s, int row) {
  std::string out;
  for (int c = 1; c <= 80; ++c) out += codepage::Cp437Utf8(s.At(row, c).code);
  return out;
}

// An attribute is background times 16 plus foreground: 7 on 1 is 23, 0 on 7 is 112, and 7 on 0 is
// 7. Any other value becomes '?', which the expected picture does not contain, so a stray colour
// fails the row instead of passing as a known one.
std::string ColourRow(const TextScreen& s, int row) {
  std::string out;
  for (int c = 1; c <= 80; ++c) {
    switch (s.At(row, c).attr) {
      case 23: out += 'B'; break;
      case 112: out += 'W'; break;
      case 7: out += 'K'; break;
      default: out += '?';
    }
  }
  return out;
}

TEST(MainScreen, TitleThenRepaintIsThePicture) {
  NoDisplay display;
  TextScreen screen(display);
  // Gives the title something to clear; without it, a title that skipped the clear could still
  // match the picture.
  screen.WriteText("left over from before");
  DrawTitleScreen(screen);
  EXPECT_EQ(screen.Row(), 10);
  EXPECT_EQ(screen.Column(), 1);
  RepaintEntryField(screen);
  // The cursor and the attribute are part of the result, as later text starts from them. The
  // repaint leaves row 19, column 1 and black on white, although the last cells it is seen to
  // restore, on row 18, are 7 on 0.
  EXPECT_EQ(screen.Row(), 19);
  EXPECT_EQ(screen.Column(), 1);
  EXPECT_EQ(screen.Attribute(), 112);
  // Screen rows start at 1 and the arrays at 0. The colours need their own comparison because a
  // solid block has the same code in any colour: on row 18, columns 5 to 19 differ from their
  // neighbours in attribute alone.
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(TextRow(screen, r), kMainScreen[r - 1]) << "row " << r;
    EXPECT_EQ(ColourRow(screen, r), kMainColours[r - 1]) << "row " << r;
  }
}

// A repaint is not a full redraw. Text typed past the field stays on the envelope until the title
// is drawn again, and this test holds that behaviour in place.
TEST(MainScreen, RepaintRestoresOnlyItsOwnCells) {
  NoDisplay display;
  TextScreen screen(display);
  DrawTitleScreen(screen);
  RepaintEntryField(screen);
  // An earlier pass: a line typed past the field, and the question on row 18.
  screen.MoveCursor(12, 34);
  // Forty characters from column 34 reach column 73, while the field ends at 65. That leaves eight
  // of them, in columns 66 to 73, outside what the repaint covers.
  screen.WriteText(std::string(40, 'x'));
  screen.MoveCursor(18, 5);
  screen.WriteLine("OK to Print Y/N");
  RepaintEntryField(screen);
  EXPECT_EQ(screen.At(12, 65).code, 176);
  EXPECT_EQ(screen.At(12, 66).code, 'x');
  EXPECT_EQ(screen.At(12, 73).code, 'x');
  // The first cell the typed line did not reach, still the envelope's solid block.
  EXPECT_EQ(screen.At(12, 74).code, 219);
  // The question has 15 characters and starts at column 5, so it ends at 19. The repaint covers
  // exactly that stretch with solid blocks in 7 on 0, which removes the question without touching
  // the rest of the row.
  for (int c = 5; c <= 19; ++c) {
    EXPECT_EQ(screen.At(18, c).code, 219);
    EXPECT_EQ(screen.At(18, c).attr, 7);
  }
}

// With the key labels turned on, row 25 belongs to them and the title's clear has to stop short of
// it. The picture test expects that row blank because it never turns them on. The label must also
// show in the title's own colours, 7 on 1.
TEST(MainScreen, KeyLabelLineSurvivesTheTitleClear) {
  NoDisplay display;
  TextScreen screen(display);
  screen.SetKeyLabelLine(true);
  DrawTitleScreen(screen);
  EXPECT_EQ(screen.At(25, 1).code, '1');
  EXPECT_EQ(screen.At(25, 1).attr, 23);
}

}  // namespace
}  // namespace envelope
