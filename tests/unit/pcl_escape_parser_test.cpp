// The PCL command parser: text bytes and commands out of any byte stream, byte by byte.
#include "pcl/escape_parser.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace envelope::pcl {
namespace {

// Text bytes as themselves (others as <XX>), transparent ones in braces, commands in brackets:
// [&l1O], [E] for ESC E, [&a+5R] when the value has a sign, [%-12345X] without a group.
std::string Describe(const Event& e) {
  std::ostringstream out;
  if (e.kind == Event::Kind::Text) {
    std::string byte(1, static_cast<char>(e.byte));
    if (e.byte < 0x20 || e.byte >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", e.byte);
      byte = hex;
    }
    out << (e.transparent ? "{" + byte + "}" : byte);
  } else if (e.kind == Event::Kind::Command) {
    const Command& c = e.command;
    out << '[';
    if (c.parameter != 0) out << c.parameter;
    if (c.group != 0) out << c.group;
    if (c.parameter != 0) out << (c.hasSign && c.value >= 0 ? "+" : "") << c.value;
    out << c.letter << ']';
  }
  return out.str();
}

std::string Parse(const std::string& bytes) {
  EscapeParser parser;
  std::string events;
  for (const char b : bytes) events += Describe(parser.Feed(static_cast<std::uint8_t>(b)));
  if (parser.InSequence()) events += "...";  // an unfinished sequence at the end
  return events;
}

struct Case {
  const char* name;
  std::string bytes;
  std::string events;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class PclEscapeParser : public testing::TestWithParam<Case> {};

TEST_P(PclEscapeParser, GivesTheEvents) { EXPECT_EQ(Parse(GetParam().bytes), GetParam().events); }

const Case kCases[] = {
    {"Text", "Ab\r\n", "Ab<0D><0A>"},
    {"TwoByte", "\x1B" "E\x1B" "9x", "[E][9]x"},
    {"Parameterized", "\x1B&l1O", "[&l1O]"},
    {"Combined", "\x1B&l1o0H", "[&l1O][&l0H]"},
    {"CombinedThree", "\x1B(s1p12v4101T", "[(s1P][(s12V][(s4101T]"},
    {"BlanksInsideTheValue", "\x1B&a 40 L", "[&a40L]"},
    {"BlanksAroundTheSign", "\x1B&a -5 L", "[&a-5L]"},
    {"Decimals", "\x1B&a 12.5 L\x1B&l.25C", "[&a12.5L][&l0.25C]"},
    {"PlusSign", "\x1B&a+2R", "[&a+2R]"},
    {"MinusSign", "\x1B&a-2.5C", "[&a-2.5C]"},
    {"NoValueIsZero", "\x1B&lO", "[&l0O]"},
    {"NoGroup", "\x1B%-12345X", "[%-12345X]"},
    {"ValueClamped", "\x1B&l99999999999999999999F", "[&l32767F]"},
    {"UnknownCommandKeepsSync", "\x1B&f0S" "A\x1B*p100x200YB", "[&f0S]A[*p100X][*p200Y]B"},
    {"ControlByteAbandonsAndIsText", "\x1B&a4\rX", "<0D>X"},
    {"ControlAfterCombinedKeepsTheDoneOnes", "\x1B&l1o\r", "[&l1O]<0D>"},
    {"EscRestarts", "\x1B&a4\x1B" "E", "[E]"},
    {"EscEsc", "\x1B\x1B&l0H", "[&l0H]"},
    {"BadSecondByteIsText", "\x1B X\x1B\x01", " X<01>"},
    {"SecondSignAbandons", "\x1B&a+-5L", "-5L"},
    {"SecondPointAbandons", "\x1B&a1.2.3L", ".3L"},
    {"ExponentIsTwoCommands", "\x1B&a 1.234568E+07 L", "[&a1.23457E]+07 L"},
    {"BinaryDataSkipped", "\x1B*b3W\x1B\r\nA", "[*b3W]A"},
    {"FontHeaderDataSkipped", "\x1B(s2W" "EE" "B", "[(s2W]B"},
    {"DataInACombinedSequence", "\x1B*b2w\x01\x02" "0Y" "C", "[*b2W][*b0Y]C"},
    {"NegativeDataCountCarriesNone", "\x1B*b-3WABC", "[*b-3W]ABC"},
    {"TransparentPrintComesOutAsText", "\x1B&p3X\x1B\r" "AB", "[&p3X]{<1B>}{<0D>}{A}B"},
    {"CutOffAtEscape", "A\x1B", "A..."},
    {"CutOffInValue", "A\x1B&a 4", "A..."},
    {"CutOffInData", "A\x1B*b10W12", "A[*b10W]..."},
    {"HighBytesAreText", "\xC9\xCD\xBB", "<C9><CD><BB>"},
};

INSTANTIATE_TEST_SUITE_P(Cases, PclEscapeParser, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(PclEscapeParserReset, DropsACutOffSequence) {
  EscapeParser parser;
  for (const char b : std::string("\x1B&a4")) parser.Feed(static_cast<std::uint8_t>(b));
  ASSERT_TRUE(parser.InSequence());
  parser.Reset();
  EXPECT_FALSE(parser.InSequence());
  EXPECT_EQ(Describe(parser.Feed('L')), "L") << "the dropped value does not end on the next byte";
}

}  // namespace
}  // namespace envelope::pcl
