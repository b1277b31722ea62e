// The whole dialogue on a real terminal: the main screen, the five prompts, both questions and
// every way round the loop, with the printed job captured in a file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e.hpp"
#include "main_screen_picture.hpp"
#include "painted_blocks.hpp"

namespace envelope::test {
namespace {

// A screen picture that can be changed cell by cell: the main screen with text written over it.
class Canvas {
 public:
  Canvas(std::string_view text, std::string_view colours) {
    const Picture t = ParsePicture(text, 25, 80);
    const Picture c = ParsePicture(colours, 25, 80);
    for (int r = 0; r < 25; ++r) {
      text_.push_back(SplitCells(t.rows[r]));
      colours_.push_back(c.rows[r]);
    }
  }
  // Writes ASCII text from (row, column) on, wrapping at column 80, in the colour letter.
  Canvas& Write(int row, int column, std::string_view text, char colour = 'W') {
    for (char ch : text) {
      text_[row - 1][column - 1] = std::string(1, ch);
      colours_[row - 1][column - 1] = colour;
      if (++column > 80) {
        column = 1;
        ++row;
      }
    }
    return *this;
  }
  Canvas& Fill(int row, int first, int last, std::string_view glyph, char colour) {
    for (int c = first; c <= last; ++c) {
      text_[row - 1][c - 1] = std::string(glyph);
      colours_[row - 1][c - 1] = colour;
    }
    return *this;
  }
  std::string Text() const {
    std::string out;
    for (int r = 0; r < 25; ++r) {
      out += std::to_string(r + 1) + " |";
      for (const auto& cell : text_[r]) out += cell;
      out += "|\n";
    }
    return out;
  }
  std::string Colours() const {
    std::string out;
    for (int r = 0; r < 25; ++r) out += std::to_string(r + 1) + " |" + colours_[r] + "|\n";
    return out;
  }

 private:
  static std::vector<std::string> SplitCells(const std::string& row) {
    std::vector<std::string> cells;
    for (std::size_t i = 0; i < row.size();) {
      std::size_t n = 1;
      const auto b = static_cast<unsigned char>(row[i]);
      if (b >= 0xF0) n = 4; else if (b >= 0xE0) n = 3; else if (b >= 0xC0) n = 2;
      cells.push_back(row.substr(i, n));
      i += n;
    }
    return cells;
  }
  std::vector<std::vector<std::string>> text_;
  std::vector<std::string> colours_;
};

Canvas MainScreen() { return Canvas(kMainText, kMainColours); }

const std::string kUp = "\x1b[A";
const std::string kLeft = "\x1b[D";
const std::string kHome = "\x1b[H";
const std::string kInsert = "\x1b[2~";
const std::string kCtrlLeft = "\x1b[1;5D";

class Dialogue : public ::testing::Test {
 protected:
  void Start(std::string_view settings = kStandardSettings) {
    dir_.Write("ENV.DAT", std::string(settings));
    PtyOptions options;
    options.workingDirectory = dir_.Path();
    options.environment["LPT1"] = "file:" + (dir_ / "job.prn").string();
    session_ = std::make_unique<PtySession>(options);
    ASSERT_TRUE(session_->WaitForText(12, 24, "#1 -----> "));
  }
  // Types a line and waits until the next prompt (or the question) is on the screen.
  void Line(int k, const std::string& text) {
    session_->Send(text + "\r");
    if (k < 5) {
      ASSERT_TRUE(session_->WaitForText(12 + k, 24, "#" + std::to_string(k + 1) + " -----> "));
    } else {
      ASSERT_TRUE(session_->WaitForText(18, 5, "OK to Print Y/N"));
    }
  }
  std::string Job() const { return ReadFile(dir_ / "job.prn"); }

  TempDir dir_;
  std::unique_ptr<PtySession> session_;
};

TEST_F(Dialogue, MainScreenWithTheFirstPrompt) {
  Start();
  ExpectScreen(*session_, kMainText, kMainColours);
  ASSERT_TRUE(session_->WaitUntil([&] { return session_->Screen().CursorVisible(); }, kDefaultTimeout, "cursor shown"));
  const VtScreen& screen = session_->Screen();
  EXPECT_EQ(screen.CursorRow(), 12);
  EXPECT_EQ(screen.CursorCol(), 34);
  EXPECT_TRUE(screen.CursorVisible());
  EXPECT_EQ(screen.Shape(), CursorShape::Underline);
  EXPECT_LE(session_->Output().size(), 8u * 1024);
}

// The same screen whatever the terminal can do with colours and cursor shapes.
struct TerminalKind {
  const char* name;
  const char* term;
  bool truecolor;
  bool insideTmux = false;
};

class MainScreenOn : public ::testing::TestWithParam<TerminalKind> {};

TEST_P(MainScreenOn, LooksTheSame) {
  TempDir dir;
  dir.Write("ENV.DAT", std::string(kStandardSettings));
  PtyOptions options;
  options.workingDirectory = dir.Path();
  options.environment["TERM"] = GetParam().term;
  if (!GetParam().truecolor) options.environment["COLORTERM"] = std::nullopt;
  if (GetParam().insideTmux) options.environment["TMUX"] = "/tmp/tmux-0/default,1,0";
  PtySession session(options);
  ASSERT_TRUE(session.WaitForText(12, 24, "#1 -----> "));
  if (std::string_view(GetParam().term) == "linux") {
    // The console shows its full blocks as blanks painted light grey (G).
    const PicturePair painted = WithPaintedBlocks(kMainText, kMainColours, 'G');
    Legend legend = StandardLegend();
    legend[{7, 7, false}] = 'G';
    ExpectScreen(session, painted.text, painted.colours, legend);
  } else {
    ExpectScreen(session, kMainText, kMainColours);
  }
  ASSERT_TRUE(session.WaitUntil([&] { return session.Screen().CursorVisible(); }, kDefaultTimeout, "cursor shown"));
  EXPECT_EQ(session.Screen().CursorRow(), 12);
  EXPECT_EQ(session.Screen().CursorCol(), 34);
  EXPECT_LE(session.Output().size(), 8u * 1024);
  // Insert mode shows a block; the console's own cursor sequences are not read back here.
  const bool readsShapes = std::string_view(GetParam().term) != "linux";
  if (readsShapes) {
    EXPECT_EQ(session.Screen().Shape(), CursorShape::Underline);
  }
  session.Send("ab" + kInsert);
  ASSERT_TRUE(session.WaitForQuiet());
  EXPECT_TRUE(session.Screen().CursorVisible());
  if (readsShapes) {
    EXPECT_EQ(session.Screen().Shape(), CursorShape::Block);
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, MainScreenOn,
                         ::testing::Values(TerminalKind{"TrueColor", "xterm-256color", true},
                                           TerminalKind{"Palette256", "xterm-256color", false},
                                           TerminalKind{"Xterm8", "xterm", false},
                                           TerminalKind{"Tmux", "tmux-256color", false, true},
                                           TerminalKind{"LinuxConsole", "linux", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Dialogue, FiveLinesThenNoAsksForAllFiveAgain) {
  Start();
  Line(1, "Order Desk");
  Line(2, std::string(40, 'x'));  // past the field, over the panel
  Line(3, "7 Main Street");
  Line(4, "");
  Line(5, "North Region");
  Canvas asked = MainScreen();
  asked.Write(12, 34, "Order Desk")
      .Write(13, 24, "#2 -----> " + std::string(40, 'x'))
      .Write(14, 24, "#3 -----> 7 Main Street")
      .Write(15, 24, "#4 -----> ")
      .Write(16, 24, "#5 -----> North Region")
      .Write(18, 5, "OK to Print Y/N");
  ExpectScreen(*session_, asked.Text(), asked.Colours());

  session_->Send("n");
  ASSERT_TRUE(session_->WaitForText(12, 24, "#1 -----> "));
  // The field is dotted again, the bar covers the question, the old prompts and the text
  // beyond column 65 stay.
  Canvas again = MainScreen();
  again.Write(13, 24, "#2 -----> ").Write(14, 24, "#3 -----> ").Write(15, 24, "#4 -----> ")
      .Write(16, 24, "#5 -----> ").Write(13, 66, std::string(8, 'x'));
  ExpectScreen(*session_, again.Text(), again.Colours());
  EXPECT_EQ(Job(), "");  // nothing printed
}

TEST_F(Dialogue, LineOf47ReachesColumn80) {
  Start();
  session_->Send(std::string(47, 'q'));
  ASSERT_TRUE(session_->WaitUntil([&] { return session_->Screen().CursorRow() == 13; }, kDefaultTimeout, "cursor on row 13"));
  Canvas typed = MainScreen();
  typed.Write(12, 34, std::string(47, 'q')).Write(13, 1, " ", 'W');
  ExpectScreen(*session_, typed.Text(), typed.Colours());
  ASSERT_TRUE(session_->WaitForQuiet());
  EXPECT_EQ(session_->Screen().CursorCol(), 1);
}

TEST_F(Dialogue, LongestLineOnPromptFiveEndsAtRow19Column48) {
  Start();
  for (int k = 1; k <= 4; ++k) Line(k, "");
  session_->Send(std::string(255, 'z'));
  ASSERT_TRUE(session_->WaitForText(19, 48, "z"));
  session_->Send("!");  // the 256th rings the bell
  ASSERT_TRUE(session_->WaitUntil([&] { return session_->Screen().BellCount() == 1; }, kDefaultTimeout, "one bell"));
  Canvas typed = MainScreen();
  typed.Write(13, 24, "#2 -----> ").Write(14, 24, "#3 -----> ").Write(15, 24, "#4 -----> ")
      .Write(16, 24, "#5 -----> " + std::string(255, 'z'));
  ExpectScreen(*session_, typed.Text(), typed.Colours());
  ASSERT_TRUE(session_->WaitForQuiet());
  EXPECT_EQ(session_->Screen().CursorRow(), 19);
  EXPECT_EQ(session_->Screen().CursorCol(), 49);
}

TEST_F(Dialogue, PrintThenAnotherThenEnd) {
  Start("PROPORTIONAL\r\n10\r\n40\r\n");
  Line(1, "Order Desk");
  Line(2, "Box 42");
  Line(3, "7 Main Street");
  Line(4, "Rivertown");
  Line(5, "North Region");
  session_->Send("x");  // any other key asks again
  session_->Send("Y");
  ASSERT_TRUE(session_->WaitForText(12, 29, " Another Envelope Y/N "));
  Canvas grey(R"(1-25 |                                                                                |)",
              R"(1-25 |WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW|)");
  grey.Write(12, 29, " Another Envelope Y/N ", 'K');
  ExpectScreen(*session_, grey.Text(), grey.Colours());

  const std::string expected =
      "\x1b(s1P\r\n\x1b(s4101T\r\n\x1b&l1O\r\n" + 
      [] { std::string s; for (int i = 0; i < 10; ++i) s += "\r\n"; return s; }() +
      "\x1b&a 40 L\r\nOrder Desk\r\nBox 42\r\n7 Main Street\r\nRivertown\r\nNorth Region\r\n\x1b&l0H\r\n\x1b" "E\r\n";
  EXPECT_EQ(Job(), expected);
  EXPECT_EQ(Job().size(), 125u);

  session_->Send("y");  // the next envelope starts at the title screen
  ASSERT_TRUE(session_->WaitForText(12, 24, "#1 -----> "));
  ExpectScreen(*session_, kMainText, kMainColours);
  for (int k = 1; k <= 5; ++k) Line(k, "");
  session_->Send("y");
  ASSERT_TRUE(session_->WaitForText(12, 29, " Another Envelope Y/N "));
  session_->Send("n");
  ASSERT_EQ(session_->WaitForExit(), Exited(0));
  ExpectScreen(*session_, R"(1-25 |                                                                                |)",
               R"(1-25 |KKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKK|)");
  EXPECT_EQ(session_->Screen().CursorRow(), 1);
  EXPECT_EQ(session_->Screen().CursorCol(), 1);
  EXPECT_TRUE(TermiosRestored(*session_));
  // Two envelopes in one run, the second with five empty lines.
  EXPECT_EQ(Job().size(), 125u + 125u - 50u);
}

TEST_F(Dialogue, EditingWithTerminalKeySequences) {
  Start();
  session_->Send("abc" + kLeft + kLeft + kInsert + "X" + kHome + "<" + kCtrlLeft);
  session_->Send(std::string("\x1b") + "OF" + ">");  // End in application-cursor form
  session_->Send("\r");
  ASSERT_TRUE(session_->WaitForText(13, 24, "#2 -----> "));
  ASSERT_TRUE(session_->WaitForText(12, 34, "<Xbc>"));
}

TEST_F(Dialogue, CtrlCAtPromptThreeBreaks) {
  Start();
  Line(1, "");
  Line(2, "");
  session_->Send("ABC\x03");
  ASSERT_TRUE(session_->WaitForText(15, 1, "Hit any key to return to system"));
  ASSERT_TRUE(session_->WaitForText(14, 34, "ABC*Break*"));
  EXPECT_EQ(session_->Screen().CellAt(14, 37).colours, (Colours{7, 0, false}));  // the field's colours kept
  EXPECT_EQ(session_->Screen().CellAt(15, 1).colours, (Colours{7, 1, false}));   // the border's
  EXPECT_TRUE(session_->IsRunning());
  // Keys typed during the short pause are discarded; the one after it ends the program.
  ASSERT_TRUE(session_->WaitForQuiet(std::chrono::milliseconds(600)));
  session_->Send("k");
  ASSERT_EQ(session_->WaitForExit(), Exited(0));
  EXPECT_TRUE(TermiosRestored(*session_));
  EXPECT_TRUE(session_->Screen().CursorVisible());
  EXPECT_EQ(Job(), "");
}

TEST_F(Dialogue, CtrlTShowsAndHidesTheKeyLabels) {
  Start();
  session_->Send("\x14");
  ASSERT_TRUE(session_->WaitForText(25, 73, "10"));
  EXPECT_EQ(session_->Screen().TextAt(25, 1, 10), "1       2 ");
  session_->Send("\x14");
  ASSERT_TRUE(session_->WaitForText(25, 1, std::string(80, ' ')));
}

TEST_F(Dialogue, QuestionsRepeatOnOtherKeys) {
  Start();
  for (int k = 1; k <= 5; ++k) Line(k, "a");
  session_->Send("\x03\r " + kUp + "7");
  ASSERT_TRUE(session_->WaitForQuiet());
  EXPECT_EQ(session_->Screen().TextAt(18, 5, 15), "OK to Print Y/N");
  EXPECT_EQ(session_->Screen().BellCount(), 0);
  EXPECT_TRUE(session_->IsRunning());
  EXPECT_EQ(Job(), "");
}

// Terminal answers nobody asked for (a kitty graphics reply, a colour report, DCS and APC
// strings, one of them dribbled in pieces) are no keys: not typed at a prompt, and the N or Y
// inside one does not answer a question.
TEST_F(Dialogue, StrayTerminalAnswersAreNoKeys) {
  Start();
  session_->Send("Sm\x1b_Gi=31;OK\x1b\\ith\x1b]11;rgb:0000/0000/0000\a");
  session_->Send("\x1bP>|XTerm(379)");
  ASSERT_TRUE(session_->WaitForQuiet(std::chrono::milliseconds(100)));
  session_->Send("Nn\x1b\\\r");
  ASSERT_TRUE(session_->WaitForText(13, 24, "#2 -----> "));
  EXPECT_EQ(session_->Screen().TextAt(12, 34, 6), "Smith\u2591");  // nothing after it in the field
  for (int k = 2; k <= 5; ++k) Line(k, "a");
  session_->Send("\x1b]0;N\x1b\\\x1bPN\x1b\\\x1b^N\a\x1bXN\x1b\\");
  ASSERT_TRUE(session_->WaitForQuiet());
  EXPECT_EQ(session_->Screen().TextAt(18, 5, 15), "OK to Print Y/N");
  EXPECT_EQ(session_->Screen().TextAt(12, 34, 5), "Smith");  // the address is still there
  EXPECT_EQ(session_->Screen().BellCount(), 0);
  session_->Send("y");
  ASSERT_TRUE(session_->WaitForText(12, 29, " Another Envelope Y/N "));
  EXPECT_NE(Job().find("\r\nSmith\r\na\r\n"), std::string::npos) << Job();
}

// A run in `dir` with the standard settings and its keys read from a file; the terminal stays
// the display.
PtyOptions RedirectedInput(const TempDir& dir, std::string_view keys) {
  dir.Write("ENV.DAT", std::string(kStandardSettings));
  PtyOptions options;
  options.workingDirectory = dir.Path();
  options.environment["LPT1"] = "file:" + (dir / "job.prn").string();
  options.stdinFile = dir.Write("keys.txt", keys);
  return options;
}

TEST(RedirectedRun, OneWholeEnvelopeByteForByte) {
  TempDir dir;
  PtyOptions options = RedirectedInput(dir, "Order Desk\rBox 42\r7 Main Street\rRivertown\rNorth Region\ryn");
  options.stdoutFile = dir / "out.txt";
  PtySession session(options);
  ASSERT_EQ(session.WaitForExit(), Exited(0));
  std::string expected =
      "HP Laser Jet  Kestrelmailforge\r\nBy the Kestrel crew\r\n INSERT ENVELOPE IN PRINTER NOW! \r\n"
      " Press <Ctrl-C> to EXIT at any time.\r\n";
  for (int i = 0; i < 15; ++i) expected += std::string(74, '\xdb') + "\r\n";
  expected += "\xd6\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xb7\r\n\xbaIt WILL\xba\r\n\xba" "Be 30\x9b!\xba\r\n"
              "\xd3\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xbd\r\n";
  for (int i = 0; i < 5; ++i) expected += std::string(32, '\xb0') + "\r\n" + std::string(15, '\xdb') + "\r\n";
  const char* lines[] = {"Order Desk", "Box 42", "7 Main Street", "Rivertown", "North Region"};
  for (int k = 1; k <= 5; ++k) expected += "#" + std::to_string(k) + " -----> " + lines[k - 1] + "\r\n";
  expected += "OK to Print Y/N\r\n Another Envelope Y/N \r\n";
  EXPECT_EQ(ReadFile(dir / "out.txt"), expected);
  EXPECT_EQ(ReadFile(dir / "job.prn").size(), 129u);  // the worked example with 12 empty lines
}

TEST(RedirectedRun, EndOfInputAtAPromptIsTheFailureScreen) {
  TempDir dir;
  PtySession session(RedirectedInput(dir, "only one line\r"));
  ASSERT_EQ(session.WaitForExit(), Exited(1));
  EXPECT_EQ(session.Screen().TextAt(11, 5, 68), "************ Data file ENV.DAT not in current directory ************");
  EXPECT_EQ(session.Screen().CellAt(11, 5).colours, (Colours{0, 7, false}));
}

}  // namespace
}  // namespace envelope::test
