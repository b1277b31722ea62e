#include "platform/terminal/terminal_display.hpp"

#include <gtest/gtest.h>

#include "pty_pair.hpp"
#include "vterm_reader.hpp"

namespace envelope::platform {
namespace {

using test::PtyPair;
using test::VtReader;

ScreenImage BlueScreenWithText() {
  ScreenImage image;
  for (Cell& cell : image.cells) cell = {32, 0x17};
  const std::string text = "Hello \xDB\xB0 world";
  for (std::size_t i = 0; i < text.size(); ++i) image.At(11, 5 + static_cast<int>(i)) = {static_cast<std::uint8_t>(text[i]), 0x17};
  image.cursorRow = 12;
  image.cursorColumn = 1;
  return image;
}

void ExpectBlueScreenWithText(const VtReader& vt) {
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
  VtReader vt(kRows, kColumns);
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
  VtReader vt(30, 100);  // a terminal that shows nothing of before: the repaint stands alone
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
  VtReader again(kRows, kColumns);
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
  VtReader vt(20, 60);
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

// A picture over the screen goes out as given; taking it away writes what erases it, then
// draws every cell of the image again, over whatever the picture left.
TEST_F(TerminalDisplayTest, OverlayIsDrawnAndThenPaintedOver) {
  TerminalDisplay display(terminal_, RenderCaps{});
  display.ShowOverlay("\x1b" "7picture\x1b" "8");
  EXPECT_EQ(pty_.ReadOutput(), "");  // nothing before the first image
  display.Present(BlueScreenWithText());
  VtReader vt(kRows, kColumns);
  vt.Feed(pty_.ReadOutput());
  display.ShowOverlay("\x1b" "7\x1b[11;5HPICTURE\x1b" "8");
  const std::string overlay = pty_.ReadOutput();
  EXPECT_EQ(overlay, "\x1b" "7\x1b[11;5HPICTURE\x1b" "8");
  vt.Feed(overlay);
  EXPECT_EQ(vt.At(11, 5).code, 'P');
  display.RemoveOverlay("\x1b_Ga=d\x1b\\");
  const std::string removal = pty_.ReadOutput();
  EXPECT_EQ(removal.rfind("\x1b_Ga=d\x1b\\", 0), 0u);
  vt.Feed(removal);
  ExpectBlueScreenWithText(vt);
}

}  // namespace
}  // namespace envelope::platform
