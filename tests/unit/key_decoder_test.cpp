#include "platform/keys/key_decoder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "key_event_printer.hpp"
#include "platform/keys/key_sequences.hpp"

namespace envelope::platform {
namespace {

using namespace modifier;
using Events = std::vector<KeyEvent>;

constexpr KeyEvent C(std::uint8_t c) { return KeyEvent::Char(c); }
constexpr KeyEvent N(Key k, std::uint8_t mods = 0) { return KeyEvent::Named(k, mods); }
constexpr KeyEvent F(std::uint8_t n, std::uint8_t mods = 0) { return KeyEvent::Fn(n, mods); }
constexpr KeyEvent Alt(std::uint8_t c) { return {Key::Alt, c, 0}; }
constexpr KeyEvent kSkip = KeyEvent::Named(Key::Skipped);

void TakeAll(KeyDecoder& d, Events& out) {
  while (const auto e = d.Next()) out.push_back(*e);
}

// Feeds `bytes` in pieces of `piece` bytes, taking events after each, then times out.
Events Decode(const std::string& bytes, std::size_t piece,
              std::vector<KeySequence> table = BuiltInKeySequences()) {
  KeyDecoder d(std::move(table));
  Events out;
  for (std::size_t i = 0; i < bytes.size(); i += piece) {
    d.Feed(std::string_view(bytes).substr(i, piece));
    TakeAll(d, out);
  }
  d.Timeout();
  TakeAll(d, out);
  EXPECT_FALSE(d.HasPartial());
  return out;
}

struct Case {
  std::string bytes;
  Events events;
};

std::string Hex(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    char buf[4];
    snprintf(buf, sizeof buf, "%02X ", c);
    out += buf;
  }
  return out;
}

// Every case decodes the same whole and fed one byte at a time.
void ExpectCases(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(Decode(c.bytes, c.bytes.size() + 1), c.events) << "whole: " << Hex(c.bytes);
    EXPECT_EQ(Decode(c.bytes, 1), c.events) << "byte by byte: " << Hex(c.bytes);
  }
}

TEST(KeyDecoder, XtermCursorAndEditingKeys) {
  ExpectCases({
      {"\x1b[A", {N(Key::Up)}},           {"\x1b[B", {N(Key::Down)}},
      {"\x1b[C", {N(Key::Right)}},        {"\x1b[D", {N(Key::Left)}},
      {"\x1b[H", {N(Key::Home)}},         {"\x1b[F", {N(Key::End)}},
      {"\x1bOA", {N(Key::Up)}},           {"\x1bOB", {N(Key::Down)}},
      {"\x1bOC", {N(Key::Right)}},        {"\x1bOD", {N(Key::Left)}},
      {"\x1bOH", {N(Key::Home)}},         {"\x1bOF", {N(Key::End)}},
      {"\x1b[2~", {N(Key::Insert)}},      {"\x1b[3~", {N(Key::Delete)}},
      {"\x1b[5~", {N(Key::PageUp)}},      {"\x1b[6~", {N(Key::PageDown)}},
      {"\x1b[Z", {N(Key::ShiftTab)}},
  });
}

TEST(KeyDecoder, XtermModifierParameters) {
  ExpectCases({
      {"\x1b[1;5D", {N(Key::Left, kCtrl)}},
      {"\x1b[1;5C", {N(Key::Right, kCtrl)}},
      {"\x1b[1;5H", {N(Key::Home, kCtrl)}},
      {"\x1b[1;5F", {N(Key::End, kCtrl)}},
      {"\x1b[5;5~", {N(Key::PageUp, kCtrl)}},
      {"\x1b[6;5~", {N(Key::PageDown, kCtrl)}},
      {"\x1b[1;2D", {N(Key::Left, kShift)}},
      {"\x1b[1;3A", {N(Key::Up, kAlt)}},
      {"\x1b[1;8B", {N(Key::Down, kShift | kAlt | kCtrl)}},
      {"\x1b[1;9A", {N(Key::Up, kAlt)}},  // Meta counts as Alt
      {"\x1b[3;2~", {N(Key::Delete, kShift)}},
      {"\x1b[2;5~", {N(Key::Insert, kCtrl)}},
      {"\x1bO5D", {N(Key::Left, kCtrl)}},  // the older SS3 form
      {"\x1b[1;2Z", {N(Key::ShiftTab)}},
  });
}

TEST(KeyDecoder, FunctionKeysInEveryForm) {
  ExpectCases({
      {"\x1bOP", {F(1)}},   {"\x1bOQ", {F(2)}},   {"\x1bOR", {F(3)}},   {"\x1bOS", {F(4)}},
      {"\x1b[11~", {F(1)}}, {"\x1b[12~", {F(2)}}, {"\x1b[13~", {F(3)}}, {"\x1b[14~", {F(4)}},
      {"\x1b[15~", {F(5)}}, {"\x1b[17~", {F(6)}}, {"\x1b[18~", {F(7)}}, {"\x1b[19~", {F(8)}},
      {"\x1b[20~", {F(9)}}, {"\x1b[21~", {F(10)}}, {"\x1b[23~", {F(11)}}, {"\x1b[24~", {F(12)}},
      {"\x1b[[A", {F(1)}},  {"\x1b[[B", {F(2)}},  {"\x1b[[C", {F(3)}},  {"\x1b[[D", {F(4)}},
      {"\x1b[[E", {F(5)}},
      {"\x1b[1;2P", {F(1, kShift)}},
      {"\x1b[1;5Q", {F(2, kCtrl)}},
      {"\x1b[1;6S", {F(4, kCtrl | kShift)}},
      {"\x1b[15;5~", {F(5, kCtrl)}},
      {"\x1b[24;3~", {F(12, kAlt)}},
      {"\x1bO2P", {F(1, kShift)}},
      // Linux console and rxvt: Shift-F3..F10 as VT keys F13..F20.
      {"\x1b[25~", {F(3, kShift)}}, {"\x1b[34~", {F(10, kShift)}},
  });
}

TEST(KeyDecoder, RxvtForms) {
  ExpectCases({
      {"\x1bOd", {N(Key::Left, kCtrl)}},   {"\x1bOc", {N(Key::Right, kCtrl)}},
      {"\x1bOa", {N(Key::Up, kCtrl)}},     {"\x1b[d", {N(Key::Left, kShift)}},
      {"\x1b[5^", {N(Key::PageUp, kCtrl)}}, {"\x1b[6^", {N(Key::PageDown, kCtrl)}},
      {"\x1b[7~", {N(Key::Home)}},         {"\x1b[8~", {N(Key::End)}},
      {"\x1b[7^", {N(Key::Home, kCtrl)}},  {"\x1b[8^", {N(Key::End, kCtrl)}},
      {"\x1b[2$", {N(Key::Insert, kShift)}}, {"\x1b[3$", {N(Key::Delete, kShift)}},
      {"\x1b[11^", {F(1, kCtrl)}},         {"\x1b[23$", {F(11, kShift)}},
      {"\x1b[24@", {F(12, kCtrl | kShift)}}, {"\x1b[28^", {F(5, kCtrl | kShift)}},
  });
}

TEST(KeyDecoder, LinuxConsoleEditingKeys) {
  ExpectCases({
      {"\x1b[1~", {N(Key::Home)}}, {"\x1b[4~", {N(Key::End)}},
      {"\x1b[2~", {N(Key::Insert)}}, {"\x1b[3~", {N(Key::Delete)}},
      {"\x1b[5~", {N(Key::PageUp)}}, {"\x1b[6~", {N(Key::PageDown)}},
  });
}

TEST(KeyDecoder, ControlBytesAndKeypad) {
  ExpectCases({
      {"\x7f", {C(8)}},               // Backspace
      {"\x08", {C(127)}},             // Ctrl-Backspace
      {std::string(1, '\0'), {N(Key::Ctrl2)}},
      {"\r", {C(13)}}, {"\n", {C(10)}}, {"\t", {C(9)}}, {"\x03", {C(3)}},
      {"\x01\x1a\x1c\x1d", {C(1), C(26), C(28), C(29)}},
      {"aZ0 ~", {C('a'), C('Z'), C('0'), C(' '), C('~')}},
      {"\x1bOM", {C(13)}}, {"\x1bOp\x1bOy", {C('0'), C('9')}},
      {"ab\x1b[Dc", {C('a'), C('b'), N(Key::Left), C('c')}},
  });
}

TEST(KeyDecoder, AltIsEscBeforeTheKey) {
  ExpectCases({
      {"\x1b" "a", {Alt('a')}}, {"\x1bZ", {Alt('Z')}}, {"\x1b" "1", {Alt('1')}},
      {"\x1b-", {Alt('-')}},    {"\x1b=", {Alt('=')}}, {"\x1b,", {Alt(',')}},
      {"\x1b\x7f", {Alt(8)}},   // Alt-Backspace
      {"\x1b\r", {Alt(13)}},
      {"\x1b\xc3\xa9", {Alt(130)}},
      {std::string("\x1b\0", 2), {kSkip}},
      {"\x1b\x1b[A", {N(Key::Up, kAlt)}},
      {"\x1b\x1b[1;5D", {N(Key::Left, kCtrl | kAlt)}},
      {"\x1b\x1bOP", {F(1, kAlt)}},
      {"\x1b\x1b[5~", {N(Key::PageUp, kAlt)}},
  });
}

TEST(KeyDecoder, EscAloneIsResolvedByTheTimeout) {
  ExpectCases({
      {"\x1b", {C(27)}},
      {"\x1b\x1b", {C(27), C(27)}},
      {"\x1b\x1b" "a", {C(27), Alt('a')}},
      {"\x1b\x1b\x1b", {C(27), C(27), C(27)}},
      {"\x1b[", {Alt('[')}},
      {"\x1bO", {Alt('O')}},
      {"x\x1b", {C('x'), C(27)}},
  });

  KeyDecoder d(BuiltInKeySequences());
  d.Feed("\x1b");
  EXPECT_FALSE(d.Next());
  EXPECT_TRUE(d.HasPartial());
  d.Timeout();
  EXPECT_FALSE(d.HasPartial());
  d.Feed("a");  // came later: its own key, not Alt-a
  EXPECT_EQ(d.Next(), C(27));
  EXPECT_EQ(d.Next(), C('a'));
  EXPECT_FALSE(d.Next());
}

TEST(KeyDecoder, BrokenAndUnknownSequencesAreOneSkippedKey) {
  ExpectCases({
      {"\x1b[99~", {kSkip}},
      {"\x1b[1;5X", {kSkip}},
      {"\x1b[?1;2c", {kSkip}},
      {"\x1b[1;99D", {kSkip}},
      {"\x1b[1;2;3D", {kSkip}},
      {"\x1b[2;5$", {kSkip}},
      {"\x1b[1;5", {kSkip}},                       // cut off, then the timeout
      {"\x1b[1\x01", {kSkip, C(1)}},               // broken by a control byte
      {"\x1b[1\x1b[A", {kSkip, N(Key::Up)}},
      {"\x1b[[\x01", {kSkip, C(1)}},
      {"\x1b[200~hi\x1b[201~", {kSkip, C('h'), C('i'), kSkip}},
  });
}

TEST(KeyDecoder, EndlessSequenceIsCutAndDroppedToItsEnd) {
  const std::string longOne = "\x1b[" + std::string(5000, '1') + ";5D";
  ExpectCases({
      {longOne + "x", {kSkip, C('x')}},
      {"\x1b[" + std::string(200, ';'), {kSkip}},
      {"\x1b\x1b[" + std::string(200, '2') + "~a", {kSkip, C('a')}},
  });
  // A sequence of the longest length still held whole decodes.
  const std::string longest = "\x1b[" + std::string(kMaxSequenceLength - 6, '0') + "1;5D";
  ASSERT_EQ(longest.size(), kMaxSequenceLength);
  ExpectCases({{longest, {N(Key::Left, kCtrl)}}});
}

TEST(KeyDecoder, Utf8Characters) {
  ExpectCases({
      {"\xc3\xa9", {C(130)}},           // é
      {"\xc2\xa3", {C(156)}},           // £
      {"\xe2\x96\x91", {C(176)}},       // ░
      {"\xc3\xa9t\xc3\xa9", {C(130), C('t'), C(130)}},
      {"\xe2\x82\xac", {N(Key::Unmappable)}},      // € is not in the code page
      {"\xf0\x9f\x98\x80", {N(Key::Unmappable)}},  // an emoji
      {"\xff", {kSkip}},
      {"\xc3(", {kSkip, C('(')}},
      {"\xc3", {kSkip}},                // cut off, then the timeout
      {"\xe0\x80\xaf", {kSkip, kSkip, kSkip}},  // overlong
      {"\xc3\x1b[A", {kSkip, N(Key::Up)}},
  });
}

TEST(KeyDecoder, EarlierRowsWinAndTerminfoPairsAreKeys) {
  std::vector<KeySequence> table = {{"\x08", C(8)}, {"\x1b\t", N(Key::ShiftTab)}};
  for (auto& row : BuiltInKeySequences()) table.push_back(row);
  EXPECT_EQ(Decode("\x08\x7f\x1b\t", 1, table), (Events{C(8), C(8), N(Key::ShiftTab)}));
}

TEST(TerminfoKeySequences, ReadsTheEntryOfTheNamedTerminal) {
  const auto has = [](const std::vector<KeySequence>& rows, const std::string& bytes, KeyEvent e) {
    return std::any_of(rows.begin(), rows.end(),
                       [&](const KeySequence& r) { return r.bytes == bytes && r.event == e; });
  };
  const auto contains = [](const std::vector<KeySequence>& rows, const std::string& bytes) {
    return std::any_of(rows.begin(), rows.end(),
                       [&](const KeySequence& r) { return r.bytes == bytes; });
  };

  const auto xterm = TerminfoKeySequences("xterm");
  EXPECT_TRUE(has(xterm, "\x1bOD", N(Key::Left)));
  EXPECT_TRUE(has(xterm, "\x1b[1;5D", N(Key::Left, kCtrl)));
  EXPECT_TRUE(has(xterm, "\x1b[5;5~", N(Key::PageUp, kCtrl)));
  EXPECT_TRUE(has(xterm, "\x1b[Z", N(Key::ShiftTab)));
  EXPECT_TRUE(has(xterm, "\x1bOP", F(1)));
  EXPECT_FALSE(contains(xterm, "\x1b[1;2P"));  // F13: the parameter forms decode it

  // The Linux console numbers its shifted F-keys its own way: kf13 is Shift-F3.
  const auto linuxRows = TerminfoKeySequences("linux");
  EXPECT_TRUE(has(linuxRows, "\x1b[[A", F(1)));
  EXPECT_FALSE(contains(linuxRows, "\x1b[25~"));
  std::vector<KeySequence> table = linuxRows;
  for (auto& row : BuiltInKeySequences()) table.push_back(row);
  EXPECT_EQ(Decode("\x1b[25~\x1b\t\x1b[1~", 1, table),
            (Events{F(3, kShift), N(Key::ShiftTab), N(Key::Home)}));

  // An F-key past 12 that nothing else decodes is mapped back by xterm's numbering.
  const auto cons25 = TerminfoKeySequences("cons25");
  EXPECT_TRUE(has(cons25, "\x1b[Y", F(1, kShift)));
  EXPECT_TRUE(has(cons25, "\x1b[k", F(1, kCtrl)));
  EXPECT_TRUE(has(cons25, "\x1b[w", F(1, kCtrl | kShift)));

  // A terminal whose Backspace sends ^H keeps it Backspace.
  EXPECT_TRUE(has(TerminfoKeySequences("vt220"), "\x08", C(8)));

  EXPECT_TRUE(TerminfoKeySequences("no-such-terminal-type").empty());
}

}  // namespace
}  // namespace envelope::platform
