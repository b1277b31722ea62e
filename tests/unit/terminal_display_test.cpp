#include "platform/terminal/terminal_display.hpp"

#include <gtest/gtest.h>

#include "pty_pair.hpp"
#include "seen_display.hpp"

namespace envelope::platform {
namespace {

using test::PtyPair;
using test::SeenDisplay;

ScreenImage BlueScreenWithText() {
  ScreenImage image;
  for (Cell& cell : image.cells) cell = {32, 0x17};
  const std::string text = "Hello \xDB\xB0 world";
  for (std::size_t i = 0; i < text.size(); ++i) image.At(11, 5 + static_cast<int>(i)) = {static_cast<std::uint8_t>(text[i]), 0x17};
  image.cursorRow = 12;
  image.cursorColumn = 1;
  return image;
}

void ExpectBlueScreenWithText(const SeenDisplay& vt) {
  EXPECT_EQ(vt.At(11, 5).code, 'H');
  EXPECT_EQ(vt.At(11, 11).code, 0xDB);
  EXPECT_EQ(vt.At(11, 12).code, 0xB0);
  for (int row : {1, 11, 25}) {
    for (int col : {1, 40, 80}) EXPECT_EQ(vt.At(row, col).bg, 1) << row << "," << col;
  }
  EXPECT_EQ(vt.LinesScrolledOff(), 0);
}

class TerminalDisplayTest : public ::testing::Test {
 protected:
  explicit TerminalDisplayTest(int rows = kRows, int cols = kColumns) : pty_(rows, cols), terminal_(pty_.Slave(), false) {
    terminal_.EnterRawMode();
  }
  PtyPair pty_;
  Terminal terminal_;
};

TEST_F(TerminalDisplayTest, WritesNothingBeforeTheFirstImageThenDrawsAtOnce) {
  TerminalDisplay display(terminal_, RenderCaps{});
  display.Repaint();  // nothing to repaint yet
  EXPECT_EQ(pty_.ReadOutput(), "");
  EXPECT_EQ(display.RestoreSequence(), "");
  display.Present(BlueScreenWithText());
  SeenDisplay vt(kRows, kColumns);
  vt.Feed(pty_.ReadOutput());
  ExpectBlueScreenWithText(vt);
  EXPECT_EQ(pty_.ReadOutput(), "");  // nothing held back
}

TEST_F(TerminalDisplayTest, BellIsOneByte) {
  TerminalDisplay display(terminal_, RenderCaps{});
  display.Bell();
  EXPECT_EQ(pty_.ReadOutput(), "\a");
}

TEST_F(TerminalDisplayTest, ResizeRepaintsEverything) {
  TerminalDisplay display(terminal_, RenderCaps{});
  display.Present(BlueScreenWithText());
  pty_.ReadOutput();
  pty_.Resize(30, 100);
  display.Repaint();
  SeenDisplay vt(30, 100);  // a terminal that shows nothing of before: the repaint stands alone
  vt.Feed(pty_.ReadOutput());
  ExpectBlueScreenWithText(vt);
  EXPECT_EQ(vt.At(30, 100).bg, 0);
  EXPECT_EQ(vt.At(1, 81).bg, 0);
  // The size is asked for only at the repaint a resize brings: an image shown before it is
  // drawn for the size known, as the change it is.
  pty_.Resize(kRows, kColumns);
  ScreenImage changed = BlueScreenWithText();
  changed.At(11, 5).code = 'J';
  display.Present(changed);
  EXPECT_EQ(pty_.ReadOutput().find("\x1b[2J"), std::string::npos);
  display.Repaint();
  SeenDisplay again(kRows, kColumns);
  again.Feed(pty_.ReadOutput());
  EXPECT_EQ(again.At(11, 5).code, 'J');
  EXPECT_EQ(again.At(11, 11).code, 0xDB);
  EXPECT_EQ(again.At(1, 80).bg, 1);
  EXPECT_EQ(again.LinesScrolledOff(), 0);
}

TEST_F(TerminalDisplayTest, PublishesTheRestoreBytesForTheSignalHandlers) {
  static RestoreState state;  // as in the program: lives to the end
  TerminalDisplay display(terminal_, RenderCaps{}, &state);
  display.Present(BlueScreenWithText());
  pty_.ReadOutput();
  state.SetTerminal(pty_.Slave(), terminal_.SavedModes(), terminal_.RawModes());
  state.HandBack();
  EXPECT_EQ(pty_.ReadOutput(), display.RestoreSequence());
  EXPECT_EQ(display.RestoreSequence(), "\x1b[0m\x1b[12H\x1b[?25h");
  EXPECT_FALSE(test::IsRaw(pty_.Modes()));
  state.Disarm();
}

class SmallTerminalDisplayTest : public TerminalDisplayTest {
 protected:
  SmallTerminalDisplayTest() : TerminalDisplayTest(20, 60) {}
};

TEST_F(SmallTerminalDisplayTest, AsksOnceToBecome80x25ThenDrawsWhatFits) {
  TerminalDisplay display(terminal_, RenderCaps{});
  display.Present(BlueScreenWithText());
  const std::string first = pty_.ReadOutput();
  EXPECT_TRUE(first.starts_with("\x1b[8;25;80t"));
  SeenDisplay vt(20, 60);
  vt.Feed(first);
  EXPECT_EQ(vt.At(11, 5).code, 'H');
  EXPECT_EQ(vt.LinesScrolledOff(), 0);
  display.Present(BlueScreenWithText());
  display.Repaint();
  EXPECT_EQ(pty_.ReadOutput().find("\x1b[8;25;80t"), std::string::npos);
}

TEST_F(SmallTerminalDisplayTest, DoesNotAskWhereResizingIsNotUnderstood) {
  RenderCaps console;
  console.mayRequestResize = false;
  TerminalDisplay display(terminal_, console);
  display.Present(BlueScreenWithText());
  EXPECT_EQ(pty_.ReadOutput().find("\x1b[8;25;80t"), std::string::npos);
}

TEST_F(TerminalDisplayTest, FullSizeTerminalIsNotAsked) {
  TerminalDisplay display(terminal_, RenderCaps{});
  display.Present(BlueScreenWithText());
  EXPECT_EQ(pty_.ReadOutput().find("\x1b[8;"), std::string::npos);
}

// A picture over the screen fills its area (the panel's painted blank around it), puts its
// pieces at their cells and its warnings below, and leaves the cursor where it was; taking it
// away writes what erases a kitty picture, then draws every cell of the image again.
TEST_F(TerminalDisplayTest, PictureIsPlacedAndThenPaintedOver) {
  ScreenPicture picture;
  picture.kind = PictureKind::Kitty;
  picture.rows = 2;
  picture.columns = 6;
  picture.pieces = {{"PICTUR", 0, 0}, {"\x1b[0;30;47mE\x1b[0m", 1, 2}};
  picture.warnings = {"it may print wrong", "a second line", "a third, not shown"};
  PicturePlace place;
  place.top = 6;
  place.left = 3;
  place.rows = 4;
  place.columns = 10;
  place.fillAttr = 0x17;  // a light grey block on blue: a blank painted light grey
  place.warningRow = 19;
  place.warningRows = 2;
  TerminalDisplay display(terminal_, RenderCaps{});
  display.ShowPicture(picture, place);
  EXPECT_EQ(pty_.ReadOutput(), "");  // nothing before the first image
  ScreenImage image = BlueScreenWithText();
  image.cursor = CursorShape::Underline;
  image.cursorRow = 12;
  image.cursorColumn = 34;
  display.Present(image);
  SeenDisplay vt(kRows, kColumns);
  vt.Feed(pty_.ReadOutput());
  display.ShowPicture(picture, place);
  vt.Feed(pty_.ReadOutput());
  // The picture (2 x 6) in the middle of the area (4 x 10): rows 7-8, from column 5.
  EXPECT_EQ(vt.At(7, 5).code, 'P');
  EXPECT_EQ(vt.At(7, 10).code, 'R');
  EXPECT_EQ(vt.At(8, 7).code, 'E');
  for (const auto& [row, column] : {std::pair{6, 3}, {9, 12}, {7, 4}, {8, 11}}) {
    EXPECT_EQ(vt.At(row, column).code, ' ') << row << "," << column;
    EXPECT_EQ(vt.At(row, column).bg, 7) << row << "," << column;
  }
  EXPECT_EQ(vt.At(19, 3).code, 'i');
  EXPECT_EQ(vt.At(19, 3).bg, 7);
  EXPECT_EQ(vt.At(20, 3).code, 'a');
  EXPECT_NE(vt.At(21, 3).code, 'a');
  EXPECT_EQ(vt.CursorRow(), 12);
  EXPECT_EQ(vt.CursorCol(), 34);
  display.RemovePicture();
  const std::string removal = pty_.ReadOutput();
  EXPECT_EQ(removal.rfind("\x1b_Ga=d\x1b\\", 0), 0u);
  vt.Feed(removal);
  ExpectBlueScreenWithText(vt);
}

}  // namespace
}  // namespace envelope::platform
