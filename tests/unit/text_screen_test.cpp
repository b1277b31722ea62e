#include "services/text_screen.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fake_screen_outputs.hpp"
#include "services/failure.hpp"

namespace envelope {
namespace {

using test::CountingDisplay;
using test::StringSink;

// The characters of one row, columns first..last, as a string.
std::string RowText(const TextScreen& s, int row, int first = 1, int last = 80) {
  std::string text;
  for (int c = first; c <= last; ++c) text += static_cast<char>(s.At(row, c).code);
  return text;
}

// Every cell of the row holds `code` in `attr`.
bool RowIs(const TextScreen& s, int row, std::uint8_t code, std::uint8_t attr) {
  for (int c = 1; c <= 80; ++c) {
    if (s.At(row, c).code != code || s.At(row, c).attr != attr) return false;
  }
  return true;
}

// Fills every row with its own letter so scrolls are visible.
void Letter(TextScreen& s) {
  for (int r = 1; r <= 25; ++r) {
    s.MoveCursor(r, 1);
    s.PutBytes(std::string(r == 25 ? 79 : 80, static_cast<char>('A' + r - 1)));
  }
}

struct ScreenCase {
  const char* name;
  std::function<void(TextScreen&)> act;
  int row, column;  // expected cursor
  std::function<void(const TextScreen&)> check;
};

const ScreenCase kCases[] = {
    {"grey clear turns all rows grey",
     [](TextScreen& s) { s.SetColors(0, 7); s.ClearScreen(); }, 1, 1,
     [](const TextScreen& s) { for (int r = 1; r <= 25; ++r) EXPECT_TRUE(RowIs(s, r, ' ', 112)) << r; }},
    {"blue clear turns all rows blue",
     [](TextScreen& s) { s.SetColors(7, 1); s.ClearScreen(); }, 1, 1,
     [](const TextScreen& s) { for (int r = 1; r <= 25; ++r) EXPECT_TRUE(RowIs(s, r, ' ', 23)) << r; }},
    {"blinking foreground sets bit 7",
     [](TextScreen& s) { s.SetColors(23, 9); s.WriteText("x"); }, 1, 2,
     [](const TextScreen& s) { EXPECT_EQ(s.At(1, 1).attr, 128 + 7 + 16); }},
    {"fit rule moves a long text to the next row",
     [](TextScreen& s) { s.MoveCursor(1, 60); s.WriteText(std::string(30, 'x')); }, 2, 31,
     [](const TextScreen& s) {
       EXPECT_EQ(RowText(s, 2, 1, 30), std::string(30, 'x'));
       EXPECT_EQ(RowText(s, 1), std::string(80, ' '));
     }},
    {"a text that fits stays on its row",
     [](TextScreen& s) { s.MoveCursor(1, 25); s.WriteLine(std::string(30, 'x')); }, 2, 1,
     [](const TextScreen& s) { EXPECT_EQ(RowText(s, 1, 25, 54), std::string(30, 'x')); }},
    {"80 characters at column 1 take one row",
     [](TextScreen& s) { s.MoveCursor(5, 1); s.WriteLine(std::string(80, 'x')); }, 6, 1,
     [](const TextScreen& s) { EXPECT_EQ(RowText(s, 5), std::string(80, 'x')); }},
    {"a text that fills the rest of the row leaves it full",
     [](TextScreen& s) { s.MoveCursor(5, 71); s.WriteText(std::string(10, 'x')); }, 5, 81,
     [](const TextScreen& s) { EXPECT_EQ(RowText(s, 5, 71, 80), std::string(10, 'x')); }},
    {"100 characters at column 1 wrap",
     [](TextScreen& s) { s.MoveCursor(3, 1); s.WriteText(std::string(100, 'x')); }, 4, 21,
     [](const TextScreen& s) {
       EXPECT_EQ(RowText(s, 3), std::string(80, 'x'));
       EXPECT_EQ(RowText(s, 4, 1, 21), std::string(20, 'x') + " ");
     }},
    {"empty line at row 24 scrolls the window, not row 25",
     [](TextScreen& s) { Letter(s); s.MoveCursor(24, 10); s.WriteLine(""); }, 24, 1,
     [](const TextScreen& s) {
       EXPECT_EQ(RowText(s, 1), std::string(80, 'B'));
       EXPECT_EQ(RowText(s, 23), std::string(80, 'X'));
       EXPECT_TRUE(RowIs(s, 24, ' ', 7));
       EXPECT_EQ(RowText(s, 25), std::string(79, 'Y') + " ");
     }},
    {"a line on row 25 stays there and scrolls rows 1-24",
     [](TextScreen& s) { Letter(s); s.MoveCursor(25, 10); s.WriteLine("hello"); }, 24, 1,
     [](const TextScreen& s) {
       EXPECT_EQ(RowText(s, 25, 9, 15), "YhelloY");
       EXPECT_EQ(RowText(s, 1), std::string(80, 'B'));
       EXPECT_TRUE(RowIs(s, 24, ' ', 7));
     }},
    {"empty line in the row-full state moves down once",
     [](TextScreen& s) { s.MoveCursor(5, 1); s.WriteText(std::string(80, 'x')); s.WriteLine(""); }, 6, 1,
     [](const TextScreen&) {}},
    {"empty text keeps the row-full state",
     [](TextScreen& s) { s.MoveCursor(5, 1); s.WriteText(std::string(80, 'x')); s.WriteText(RepeatChar(0, 65)); }, 5, 81,
     [](const TextScreen&) {}},
    {"row-full state resolved by the next character",
     [](TextScreen& s) { s.MoveCursor(5, 80); s.PutBytes("ab"); }, 6, 2,
     [](const TextScreen& s) { EXPECT_EQ(s.At(5, 80).code, 'a'); EXPECT_EQ(s.At(6, 1).code, 'b'); }},
    {"code 8 is a glyph, not a backspace",
     [](TextScreen& s) { s.WriteText("a\bb"); }, 1, 4,
     [](const TextScreen& s) { EXPECT_EQ(RowText(s, 1, 1, 3), "a\bb"); }},
    {"glyph codes 1-6 and 14-27 are written",
     [](TextScreen& s) { s.PutBytes("\x01\x06\x0e\x1b"); }, 1, 5,
     [](const TextScreen& s) { EXPECT_EQ(RowText(s, 1, 1, 4), "\x01\x06\x0e\x1b"); }},
    {"tab at column 1 writes 8 blanks",
     [](TextScreen& s) { s.SetColors(0, 7); s.WriteText("\tx"); }, 1, 10,
     [](const TextScreen& s) { EXPECT_EQ(s.At(1, 8).attr, 112); EXPECT_EQ(s.At(1, 9).code, 'x'); }},
    {"tab at column 8 writes one blank",
     [](TextScreen& s) { s.MoveCursor(1, 8); s.PutBytes("\t"); }, 1, 9, [](const TextScreen&) {}},
    {"tab at column 80 ends at row-full",
     [](TextScreen& s) { s.MoveCursor(1, 80); s.PutBytes("\t"); }, 1, 81, [](const TextScreen&) {}},
    {"code 0 does nothing",
     [](TextScreen& s) { s.PutBytes(std::string("a\0b", 3)); }, 1, 3,
     [](const TextScreen& s) { EXPECT_EQ(RowText(s, 1, 1, 2), "ab"); }},
    {"CR and LF are line ends",
     [](TextScreen& s) { s.MoveCursor(3, 5); s.PutBytes("a\rb\nc"); }, 5, 2,
     [](const TextScreen& s) { EXPECT_EQ(s.At(4, 1).code, 'b'); EXPECT_EQ(s.At(5, 1).code, 'c'); }},
    {"code 11 homes the cursor",
     [](TextScreen& s) { s.MoveCursor(7, 7); s.PutBytes("\x0b"); }, 1, 1, [](const TextScreen&) {}},
    {"code 12 clears",
     [](TextScreen& s) { s.WriteText("abc"); s.SetColors(7, 1); s.PutBytes("\x0c"); }, 1, 1,
     [](const TextScreen& s) { EXPECT_TRUE(RowIs(s, 1, ' ', 23)); }},
    {"code 28 wraps right on rows 1-23",
     [](TextScreen& s) { s.MoveCursor(3, 80); s.PutBytes("\x1c"); }, 4, 1, [](const TextScreen&) {}},
    {"code 28 stays at the end of row 24",
     [](TextScreen& s) { s.MoveCursor(24, 80); s.PutBytes("\x1c"); }, 24, 80, [](const TextScreen&) {}},
    {"code 28 moves right inside a row",
     [](TextScreen& s) { s.MoveCursor(25, 3); s.PutBytes("\x1c"); }, 25, 4, [](const TextScreen&) {}},
    {"code 29 wraps left on rows 2-24",
     [](TextScreen& s) { s.MoveCursor(3, 1); s.PutBytes("\x1d"); }, 2, 80, [](const TextScreen&) {}},
    {"code 29 stays at column 1 of row 1",
     [](TextScreen& s) { s.MoveCursor(1, 1); s.PutBytes("\x1d"); }, 1, 1, [](const TextScreen&) {}},
    {"code 29 stays at column 1 of row 25",
     [](TextScreen& s) { s.MoveCursor(25, 1); s.PutBytes("\x1d"); }, 25, 1, [](const TextScreen&) {}},
    {"code 30 up, not from row 1 or 25",
     [](TextScreen& s) { s.MoveCursor(25, 4); s.PutBytes("\x1e"); }, 25, 4, [](const TextScreen&) {}},
    {"code 30 up from row 2",
     [](TextScreen& s) { s.MoveCursor(2, 4); s.PutBytes("\x1e\x1e"); }, 1, 4, [](const TextScreen&) {}},
    {"code 31 down, not past row 24",
     [](TextScreen& s) { s.MoveCursor(23, 4); s.PutBytes("\x1f\x1f"); }, 24, 4, [](const TextScreen&) {}},
    {"labels on: clear draws them on row 25",
     [](TextScreen& s) { s.SetKeyLabelLine(true); s.SetColors(7, 1); s.ClearScreen(); }, 1, 1,
     [](const TextScreen& s) {
       EXPECT_EQ(RowText(s, 25), "1       2       3       4       5       6       7       8       9       10      ");
       EXPECT_TRUE(RowIs(s, 24, ' ', 23));
       EXPECT_EQ(s.At(25, 80).attr, 23);
     }},
    {"labels off: row 25 blank in the current colours",
     [](TextScreen& s) { s.SetKeyLabelLine(true); s.SetColors(0, 7); s.SetKeyLabelLine(false); }, 1, 1,
     [](const TextScreen& s) { EXPECT_TRUE(RowIs(s, 25, ' ', 112)); }},
};

TEST(TextScreenModel, Cases) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    CountingDisplay display;
    TextScreen screen(display);
    c.act(screen);
    EXPECT_EQ(screen.Row(), c.row);
    EXPECT_EQ(screen.Column(), c.column);
    c.check(screen);
  }
}

TEST(TextScreenModel, InvalidArgumentsFailAndChangeNothing) {
  struct Bad { const char* name; std::function<void(TextScreen&)> act; };
  const Bad bad[] = {
      {"row 26", [](TextScreen& s) { s.MoveCursor(26, 1); }},
      {"row 0", [](TextScreen& s) { s.MoveCursor(0, 1); }},
      {"column 81", [](TextScreen& s) { s.MoveCursor(1, 81); }},
      {"column 0", [](TextScreen& s) { s.MoveCursor(1, 0); }},
      {"row 25 with labels", [](TextScreen& s) { s.SetKeyLabelLine(true); s.MoveCursor(25, 1); }},
      {"foreground 32", [](TextScreen& s) { s.SetColors(32, 0); }},
      {"foreground -1", [](TextScreen& s) { s.SetColors(-1, 0); }},
      {"background 16", [](TextScreen& s) { s.SetColors(7, 16); }},
      {"negative repeat", [](TextScreen&) { RepeatChar(-1, 65); }},
      {"repeat code 256", [](TextScreen&) { RepeatChar(3, 256); }},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.name);
    CountingDisplay display;
    TextScreen screen(display);
    screen.MoveCursor(3, 4);
    EXPECT_THROW(b.act(screen), Failure);
    EXPECT_EQ(screen.Row(), 3);
    EXPECT_EQ(screen.Column(), 4);
    EXPECT_EQ(screen.Attribute(), 7);
  }
  CountingDisplay display;
  TextScreen screen(display);
  EXPECT_NO_THROW(screen.MoveCursor(25, 1));
  EXPECT_NO_THROW(screen.SetColors(31, 15));
  EXPECT_EQ(RepeatChar(0, 219), "");
  EXPECT_EQ(RepeatChar(3, 219), "\xdb\xdb\xdb");
}

TEST(TextScreenModel, SolidBarLooksTheSameOnAnyBackground) {
  CountingDisplay display;
  TextScreen screen(display);
  screen.SetColors(7, 0);
  screen.WriteText(RepeatChar(5, 219));
  screen.SetColors(7, 1);
  screen.WriteText(RepeatChar(5, 219));
  for (int c = 1; c <= 10; ++c) {
    EXPECT_EQ(screen.At(1, c).code, 219);
    EXPECT_EQ(screen.At(1, c).attr & 0x0f, 7);
  }
}

TEST(TextScreenModel, BeepRingsWithoutTouchingCells) {
  CountingDisplay display;
  TextScreen screen(display);
  screen.MoveCursor(4, 4);
  screen.Beep();
  screen.WriteText("a\ab");
  EXPECT_EQ(display.bells, 2);
  EXPECT_EQ(RowText(screen, 4, 4, 5), "ab");
}

TEST(TextScreenModel, EveryOperationReachesTheDisplayOnce) {
  CountingDisplay display;
  TextScreen screen(display);
  screen.WriteLine(std::string(200, 'x'));
  EXPECT_EQ(display.presents, 1);
  screen.ClearScreen();
  EXPECT_EQ(display.presents, 2);
}

// Each image the display gets records every cell that differs from the image before it (a
// renderer compares only those), through every kind of operation, scrolling included.
class ChangeCheckingDisplay : public platform::Display {
 public:
  void Present(const platform::ScreenImage& image) override {
    ASSERT_TRUE(image.touched.Tracked());
    for (int row = 1; row <= platform::kRows; ++row) {
      for (int column = 1; column <= platform::kColumns; ++column) {
        const bool recorded = column >= image.touched.First(row) && column <= image.touched.Last(row);
        if (image.At(row, column) != last_.At(row, column) && !recorded) {
          ADD_FAILURE() << "present " << presents << ": cell " << row << "," << column << " changed unrecorded";
          return;
        }
      }
    }
    last_ = image;
    ++presents;
  }
  void Bell() override {}
  int presents = 0;

 private:
  platform::ScreenImage last_{};
};

TEST(TextScreenModel, EveryChangedCellIsRecordedForTheDisplay) {
  ChangeCheckingDisplay display;
  TextScreen screen(display);
  screen.SetColors(7, 1);
  screen.ClearScreen();
  Letter(screen);
  screen.MoveCursor(24, 70);
  screen.WriteText(std::string(30, 'z'));  // scrolls
  screen.SetColors(0, 7);
  screen.WriteLine("a line\tafter a tab");
  screen.SetKeyLabelLine(true);
  screen.MoveCursor(5, 78);
  screen.PutBytes("abcdef\r\x1c\x1dxy\x0b\x1e\x1fq");
  screen.PutKeepingColours("kept");
  {
    TextScreen::Batch batch(screen);
    screen.MoveCursor(10, 5);
    screen.WriteText("one");
    screen.MoveCursor(20, 50);
    screen.WriteText("two");
  }
  screen.SetKeyLabelLine(false);
  screen.PutBytes("\x0c");
  EXPECT_GT(display.presents, 40);
}

TEST(TextScreenRedirected, TextsGoToStandardOutput) {
  CountingDisplay display;
  StringSink out;
  TextScreen screen(display, &out);
  screen.Beep();
  screen.MoveCursor(11, 5);
  screen.WriteLine("hello");
  screen.WriteText(std::string("a\0b\nc\rd", 7));
  screen.WriteLine("");
  EXPECT_EQ(out.out, std::string("\ahello\r\nab\r\nc\r\nd\r\n"));
  EXPECT_EQ(display.bells, 0);
  EXPECT_EQ(screen.At(11, 5).code, ' ');  // nothing reached the screen
}

TEST(TextScreenRedirected, FitRuleCountsOutputColumns) {
  CountingDisplay display;
  StringSink out;
  TextScreen screen(display, &out);
  screen.WriteText(std::string(70, 'a'));
  screen.WriteText(std::string(10, 'b'));  // fits exactly: no line end
  screen.WriteText("c");                   // row full: line end first
  screen.WriteLine("");
  screen.WriteText("\t");                  // advances to column 9
  screen.WriteText(std::string(73, 'd'));  // only 72 cells left: line end first
  EXPECT_EQ(out.out, std::string(70, 'a') + std::string(10, 'b') + "\r\nc\r\n\t\r\n" + std::string(73, 'd'));
}

}  // namespace
}  // namespace envelope
