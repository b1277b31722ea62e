#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_key_source.hpp"
#include "fake_screen_outputs.hpp"
#include "services/failure.hpp"
#include "services/keyboard.hpp"
#include "services/text_screen.hpp"

namespace envelope {
namespace {

using namespace envelope::test;
using platform::CursorShape;

constexpr int kRow = 12;
constexpr int kInput = 34;  // first input cell after "#1 -----> " at column 24

class RecordingDisplay : public platform::Display {
 public:
  void Present(const platform::ScreenImage& image) override {
    if (image.cells != last.cells) ++cellChanges;
    last = image;
  }
  void Bell() override { ++bells; }
  platform::ScreenImage last{};
  int cellChanges = 0;
  int bells = 0;
};

// The entry screen as the program sets it up before a prompt: colours 0 on 7, cursor placed.
struct EditorFixture {
  RecordingDisplay display;
  TextScreen screen{display};
  FakeKeySource keys;
  Keyboard keyboard{screen, keys, {}};
  // The cursor as it was shown while the last key was awaited.
  platform::ScreenImage lastWait{};

  explicit EditorFixture(std::vector<KeyEvent> script, int row = kRow, int column = 24)
      : keys(std::move(script)) {
    screen.SetColors(7, 1);
    screen.ClearScreen();
    screen.SetColors(0, 7);
    screen.MoveCursor(row, column);
    keys.beforeNext = [this] { lastWait = screen.Image(); };
  }
  std::string Cells(int row, int first, int last) const {
    std::string s;
    for (int c = first; c <= last; ++c) s += static_cast<char>(screen.At(row, c).code);
    return s;
  }
};

struct EditCase {
  const char* name;
  std::vector<KeyEvent> keys;  // Enter is appended
  std::string text;            // returned
  int cursorIndex;             // shown while Enter was awaited
  CursorShape shape;
  std::string row;             // cells kInput .. kInput + row.size() - 1 after Enter
  int bells = 0;
};

const EditCase kEditCases[] = {
    {"enter alone", Script({}), "", 0, CursorShape::Underline, "  "},
    {"blanks are kept", Script({"  a  "}), "  a  ", 5, CursorShape::Underline, "  a   "},
    {"enter mid-text returns all", Script({"abc", kHome}), "abc", 0, CursorShape::Underline, "abc"},
    {"overwrite replaces", Script({"abc", kLeft, kLeft, "X"}), "aXc", 2, CursorShape::Underline, "aXc"},
    {"insert pushes right", Script({"abc", kLeft, kLeft, kInsert, "XY"}), "aXYbc", 3, CursorShape::HalfBlock, "aXYbc"},
    {"ctrl-r toggles insert", Script({"abc", kHome, Ctrl('R'), "X"}), "Xabc", 1, CursorShape::HalfBlock, "Xabc"},
    {"a move ends insert", Script({"ab", kInsert, kLeft}), "ab", 1, CursorShape::Underline, "ab"},
    {"home ends insert", Script({"ab", kInsert, kHome, "X"}), "Xb", 1, CursorShape::Underline, "Xb"},
    {"word move ends insert", Script({"ab cd", kInsert, kCtrlLeft}), "ab cd", 3, CursorShape::Underline, "ab cd"},
    {"backspace keeps insert", Script({"abc", kInsert, kBackspace}), "ab", 2, CursorShape::HalfBlock, "ab "},
    {"delete keeps insert", Script({"abc", kLeft, kInsert, kDelete}), "ab", 2, CursorShape::HalfBlock, "ab "},
    {"tab keeps insert", Script({"ab", kInsert, kHome, kInsert, kTab}), "        ab", 8, CursorShape::HalfBlock, "        ab"},
    {"backspace deletes left", Script({"abc", kLeft, kBackspace}), "ac", 1, CursorShape::Underline, "ac "},
    {"backspace at index 0 deletes under", Script({"abc", kHome, kBackspace}), "bc", 0, CursorShape::Underline, "bc "},
    {"backspace on empty does nothing", Script({kBackspace}), "", 0, CursorShape::Underline, " "},
    {"three backspaces leave blanks", Script({"abc", kBackspace, kBackspace, kBackspace}), "", 0, CursorShape::Underline, "   "},
    {"delete under the cursor", Script({"abc", kHome, kDelete}), "bc", 0, CursorShape::Underline, "bc "},
    {"delete at the end does nothing", Script({"abc", kDelete}), "abc", 3, CursorShape::Underline, "abc"},
    {"right at the end types a blank", Script({"ab", kRight}), "ab ", 3, CursorShape::Underline, "ab "},
    {"right moves inside", Script({"ab", kHome, kRight}), "ab", 1, CursorShape::Underline, "ab"},
    {"ctrl-backslash and ctrl-bracket move", Script({"abc", KeyEvent::Char(29), KeyEvent::Char(29), KeyEvent::Char(28)}), "abc", 2, CursorShape::Underline, "abc"},
    {"ctrl-k home, ctrl-n end", Script({"abc", Ctrl('K'), "X", Ctrl('N'), "Y"}), "XbcY", 4, CursorShape::Underline, "XbcY"},
    {"end after home", Script({"abc", kHome, kEnd}), "abc", 3, CursorShape::Underline, "abc"},
    {"tab at index 5 gives 3 blanks", Script({"abcde", kTab, "x"}), "abcde   x", 9, CursorShape::Underline, "abcde   x"},
    {"tab at index 8 gives 8 blanks", Script({"abcdefgh", kTab}), "abcdefgh        ", 16, CursorShape::Underline, "abcdefgh        "},
    {"tab overwrites", Script({"abcdefghij", kHome, kTab}), "        ij", 8, CursorShape::Underline, "        ij"},
    {"esc erases all", Script({"abc", kEsc, "d"}), "d", 1, CursorShape::Underline, "d  "},
    {"ctrl-u erases all", Script({"abc", Ctrl('U')}), "", 0, CursorShape::Underline, "   "},
    {"ctrl-end erases to the end", Script({"abcdef", kLeft, kLeft, kLeft, kCtrlEnd}), "abc", 3, CursorShape::Underline, "abc   "},
    {"ctrl-e erases to the end", Script({"abcdef", kHome, Ctrl('E')}), "", 0, CursorShape::Underline, "      "},
    {"ctrl-left to the previous word", Script({"foo bar-baz", kCtrlLeft}), "foo bar-baz", 8, CursorShape::Underline, "foo bar-baz"},
    {"ctrl-left twice", Script({"foo bar-baz", kCtrlLeft, kCtrlLeft}), "foo bar-baz", 4, CursorShape::Underline, "foo bar-baz"},
    {"ctrl-b to index 0", Script({"  foo", Ctrl('B'), Ctrl('B')}), "  foo", 0, CursorShape::Underline, "  foo"},
    {"ctrl-right to the next word", Script({"foo bar-baz", kHome, kCtrlRight}), "foo bar-baz", 4, CursorShape::Underline, "foo bar-baz"},
    {"ctrl-f to the end", Script({"foo bar", kHome, Ctrl('F'), Ctrl('F')}), "foo bar", 7, CursorShape::Underline, "foo bar"},
    {"codes above 127 separate words", Script({"ab\x82" "cd", kCtrlLeft}), "ab\x82" "cd", 3, CursorShape::Underline, "ab\x82" "cd"},
    {"ctrl-j does nothing and ends insert", Script({"ab", kInsert, Ctrl('J')}), "ab", 2, CursorShape::Underline, "ab"},
    {"typed control characters are glyphs", Script({Ctrl('A'), Ctrl('Z'), KeyEvent::Char(127)}), "\x01\x1a\x7f", 3, CursorShape::Underline, "\x01\x1a\x7f"},
    {"F1 is ignored without a bell", Script({"a", kF1}), "a", 1, CursorShape::Underline, "a", 0},
    {"alt-a and up ring the bell", Script({"a", kAltA, kUp}), "a", 1, CursorShape::Underline, "a", 2},
    {"ctrl-g, ctrl-l ring the bell", Script({Ctrl('G'), Ctrl('L')}), "", 0, CursorShape::Underline, " ", 2},
    {"shift-F1 and shift-tab ring", Script({KeyEvent::Fn(1, mod::kShift), KeyEvent::Named(Key::ShiftTab)}), "", 0, CursorShape::Underline, " ", 2},
    {"alt-backspace is skipped", Script({platform::KeyEvent{Key::Alt, 8, 0}, KeyEvent::Named(Key::Skipped)}), "", 0, CursorShape::Underline, " ", 0},
    {"shift-left moves like left", Script({"ab", KeyEvent::Named(Key::Left, mod::kShift), "X"}), "aX", 2, CursorShape::Underline, "aX"},
    {"unmappable character rings", Script({"a", KeyEvent::Named(Key::Unmappable)}), "a", 1, CursorShape::Underline, "a", 1},
};

TEST(LineEditor, KeyTable) {
  for (const auto& c : kEditCases) {
    SCOPED_TRACE(c.name);
    auto keys = c.keys;
    keys.push_back(kEnter);
    EditorFixture f(keys);
    f.keys.waiting = false;  // one key at a time
    EXPECT_EQ(f.keyboard.ReadLine("#1 -----> "), c.text);
    EXPECT_EQ(f.lastWait.cursorRow, kRow);
    EXPECT_EQ(f.lastWait.cursorColumn, kInput + c.cursorIndex);
    EXPECT_EQ(f.lastWait.cursor, c.shape);
    EXPECT_EQ(f.Cells(kRow, 24, 33), "#1 -----> ");
    EXPECT_EQ(f.Cells(kRow, kInput, kInput + static_cast<int>(c.row.size()) - 1), c.row);
    for (int col = 24; col < kInput + static_cast<int>(c.text.size()); ++col) EXPECT_EQ(f.screen.At(kRow, col).attr, 112) << col;
    EXPECT_EQ(f.display.bells, c.bells);
    EXPECT_EQ(f.screen.Row(), kRow + 1);
    EXPECT_EQ(f.screen.Column(), 1);
  }
}

TEST(LineEditor, FullLineRingsAndKeepsOverwriting) {
  EditorFixture f(Script({std::string(255, 'a'), "b", kLeft, "c", kEnter}));
  f.keys.waiting = false;
  const Text text = f.keyboard.ReadLine("#5 -----> ");
  EXPECT_EQ(text, std::string(254, 'a') + "c");
  EXPECT_EQ(f.display.bells, 1);
}

TEST(LineEditor, RightArrowOnFullLineRings) {
  EditorFixture f(Script({std::string(255, 'a'), kRight, kHome, kInsert, "x", kEnter}));
  f.keys.waiting = false;
  EXPECT_EQ(f.keyboard.ReadLine(""), std::string(255, 'a'));
  EXPECT_EQ(f.display.bells, 2);
}

TEST(LineEditor, LongestLineEndsAtRow19Column48) {
  EditorFixture f(Script({std::string(255, 'x'), kEnter}), 16, 24);
  f.keys.waiting = false;
  EXPECT_EQ(f.keyboard.ReadLine("#5 -----> "), std::string(255, 'x'));
  EXPECT_EQ(f.lastWait.cursorRow, 19);
  EXPECT_EQ(f.lastWait.cursorColumn, 49);
  EXPECT_EQ(f.screen.At(19, 48).code, 'x');
  EXPECT_EQ(f.screen.At(19, 49).code, ' ');
  EXPECT_EQ(f.screen.Row(), 20);
}

TEST(LineEditor, WaitingKeysAreAppliedAsGroupsOf16) {
  // 250 a's and 10 b's all waiting: fifteen groups of 16 fit (240), the sixteenth (10 a's and
  // 6 b's) would pass 255 and is refused whole, the last 4 b's fit.
  EditorFixture f(Script({std::string(250, 'a'), std::string(10, 'b'), kEnter}));
  EXPECT_EQ(f.keyboard.ReadLine(""), std::string(240, 'a') + "bbbb");
  EXPECT_EQ(f.display.bells, 1);
}

TEST(LineEditor, PasteOf255RedrawsAtMost16Times) {
  EditorFixture f(Script({std::string(255, 'p'), kEnter}));
  const int before = f.display.cellChanges;
  EXPECT_EQ(f.keyboard.ReadLine(""), std::string(255, 'p'));
  EXPECT_LE(f.display.cellChanges - before, 16 + 1);  // the groups, and the line end
}

TEST(LineEditor, Line47WrapsCursorOntoBlankOfNextRow) {
  EditorFixture f(Script({std::string(47, 'w'), kEnter}));
  f.keys.waiting = false;
  EXPECT_EQ(f.keyboard.ReadLine("#1 -----> "), std::string(47, 'w'));
  EXPECT_EQ(f.lastWait.cursorRow, kRow + 1);
  EXPECT_EQ(f.lastWait.cursorColumn, 1);
  EXPECT_EQ(f.screen.At(kRow, 80).code, 'w');
  EXPECT_EQ(f.screen.At(kRow + 1, 1).code, ' ');
  EXPECT_EQ(f.screen.At(kRow + 1, 1).attr, 112);
  EXPECT_EQ(f.screen.Row(), kRow + 2);  // line end from the row the cursor stood on
}

TEST(LineEditor, BackspaceOverTheWrapGoesToColumn80) {
  EditorFixture f(Script({std::string(48, 'w'), kBackspace, kBackspace, kEnter}));
  f.keys.waiting = false;
  EXPECT_EQ(f.keyboard.ReadLine("#1 -----> "), std::string(46, 'w'));
  EXPECT_EQ(f.lastWait.cursorRow, kRow);
  EXPECT_EQ(f.lastWait.cursorColumn, 80);
  EXPECT_EQ(f.screen.At(kRow, 80).code, ' ');
  EXPECT_EQ(f.screen.At(kRow + 1, 1).code, ' ');
}

TEST(LineEditor, PromptEndingInColumn80StartsInputOnNextRow) {
  EditorFixture f(Script({"ab", kEnter}), 5, 71);
  EXPECT_EQ(f.keyboard.ReadLine("0123456789"), "ab");
  EXPECT_EQ(f.Cells(5, 71, 80), "0123456789");
  EXPECT_EQ(f.Cells(6, 1, 2), "ab");
}

TEST(LineEditor, PromptIsWrittenWithoutTheFitRule) {
  EditorFixture f(Script({kEnter}), 5, 75);
  f.keyboard.ReadLine("0123456789");
  EXPECT_EQ(f.Cells(5, 75, 80), "012345");
  EXPECT_EQ(f.Cells(6, 1, 4), "6789");
}

TEST(LineEditor, EchoScrollsTheWindowAtTheBottom) {
  EditorFixture f(Script({std::string(20, 'z'), kHome, "A", kEnter}), 24, 70);
  f.keys.waiting = false;
  EXPECT_EQ(f.keyboard.ReadLine(""), "A" + std::string(19, 'z'));
  EXPECT_EQ(f.Cells(23, 70, 80), "Azzzzzzzzzz");
  EXPECT_EQ(f.Cells(24, 1, 9), "zzzzzzzzz");
}

TEST(LineEditor, CtrlTTogglesTheKeyLabelLine) {
  EditorFixture f(Script({Ctrl('T')}));
  f.keys.waiting = false;
  f.keys.Push(Script({kEnter}));
  f.keyboard.ReadLine("");
  EXPECT_TRUE(f.screen.KeyLabelLine());
  EXPECT_EQ(f.screen.At(25, 73).code, '1');
  EXPECT_EQ(f.screen.At(25, 74).code, '0');
  EXPECT_EQ(f.screen.At(25, 1).attr, 112);
  EditorFixture g(Script({Ctrl('T'), Ctrl('T'), kEnter}));
  g.keyboard.ReadLine("");
  EXPECT_FALSE(g.screen.KeyLabelLine());
  EXPECT_EQ(g.screen.At(25, 1).code, ' ');
  EXPECT_EQ(g.screen.At(25, 1).attr, 112);
}

TEST(LineEditor, EndOfInputIsAFailure) {
  EditorFixture f(Script({"abc"}));
  EXPECT_THROW(f.keyboard.ReadLine(""), Failure);
}

TEST(ReadKey, ReturnsOneCharacterOrZero) {
  struct Case { KeyEvent key; std::string text; };
  const Case cases[] = {
      {KeyEvent::Char(3), "\x03"}, {KeyEvent::Char(13), "\r"}, {KeyEvent::Char('y'), "y"},
      {kLeft, std::string(1, '\0')}, {KeyEvent::Named(Key::CtrlBreak), std::string(1, '\0')},
      {kF1, std::string(1, '\0')}, {kAltA, std::string(1, '\0')},
  };
  for (const auto& c : cases) {
    EditorFixture f({KeyEvent::Named(Key::Skipped), c.key});
    EXPECT_EQ(f.keyboard.ReadKey(), c.text);
    EXPECT_EQ(f.lastWait.cursor, CursorShape::Hidden);
  }
}

TEST(ReadKeyDeathTest, EndOfInputEndsTheProgramWithStatus0) {
  EXPECT_EXIT(
      {
        EditorFixture f({});
        f.keyboard.ReadKey();
      },
      ::testing::ExitedWithCode(0), "");
}

class StderrSink : public platform::ByteSink {
 public:
  void Write(std::string_view bytes) override { std::fwrite(bytes.data(), 1, bytes.size(), stderr); }
};

// Standard output that is not the console gets the prompt under the byte rules of redirected
// output (no NUL, line ends as CR LF) and the line typed; the screen keeps its fit-rule column.
TEST(ReadLineRedirected, PromptAndLineGoToStandardOutput) {
  RecordingDisplay display;
  test::StringSink out;
  TextScreen screen(display, &out);
  FakeKeySource keys(Script({"xy", kEnter}));
  Keyboard keyboard(screen, keys, {});
  screen.WriteText(std::string(70, 'a'));
  EXPECT_EQ(keyboard.ReadLine(std::string("p\0q\nr\r", 6)), "xy");
  screen.WriteText(std::string(11, 'b'));
  EXPECT_EQ(out.out, std::string(70, 'a') + "pq\r\nr\r\nxy\r\n\r\n" + std::string(11, 'b'));
}

TEST(BreakExitDeathTest, RedirectedOutputGetsTheBreakMessage) {
  EXPECT_EXIT(
      {
        RecordingDisplay display;
        StderrSink sink;
        TextScreen screen(display, &sink);
        FakeKeySource keys(Script({"AB", Ctrl('C'), "more"}), false);
        bool closed = false;
        Keyboard keyboard(screen, keys, {false, [&] { closed = true; std::fputs("[closed]", stderr); }, 0, {}});
        keyboard.ReadLine("#3 -----> ");
      },
      ::testing::ExitedWithCode(0), "#3 -----> \\*Break\\*\\[closed\\]$");
}

// Ctrl-Break after ABC at prompt 3; reports rows 14 and 15 on stderr as the last key is awaited.
// The cells after the text were blue, and the messages keep that.
void BreakAtPromptThree() {
  EditorFixture f(Script({"ABC", KeyEvent::Named(Key::CtrlBreak)}), 14, 24);
  f.keys.waiting = false;
  // After the second discard, the key that answers "Hit any key" arrives.
  bool pushed = false;
  f.keys.beforeNext = [&f, &pushed] {
    if (f.keys.discards < 2) return;
    if (!pushed) {
      pushed = true;
      f.keys.Push({KeyEvent::Char('k')});
    }
    std::string row14, row15;
    for (int c = 37; c <= 43; ++c) row14 += static_cast<char>(f.screen.At(14, c).code);
    for (int c = 1; c <= 31; ++c) row15 += static_cast<char>(f.screen.At(15, c).code);
    std::fprintf(stderr, "[%s|%s|%d|%d]", row14.c_str(), row15.c_str(), f.screen.At(14, 37).attr,
                 f.screen.At(15, 1).attr);
  };
  f.keyboard.ReadLine("#3 -----> ");
}

TEST(BreakExitDeathTest, ConsoleShowsMessagesKeepingColours) {
  EXPECT_EXIT(
      {
        BreakAtPromptThree();
      },
      ::testing::ExitedWithCode(0), "\\[\\*Break\\*\\|Hit any key to return to system\\|23\\|23\\]");
}

}  // namespace
}  // namespace envelope
