#include "job/settings/settings_fields.hpp"

#include <string>

#include <gtest/gtest.h>

#include "services/failure.hpp"

namespace envelope {
namespace {

using namespace std::string_literals;
constexpr int kEnd = SettingsReader::kEndOfData;

// One field read from `input`, and the character the reader delivers after it: shows which
// separator the field consumed and which character it pushed back.
struct TextCase {
  std::string input;
  std::string field;
  int next;
};

TEST(ReadTextField, CollectsTrimsAndConsumesItsSeparator) {
  const TextCase cases[] = {
      {"abc,r", "abc", 'r'},
      {"abc\r\nr", "abc", 'r'},
      {"abc\rr", "abc", 'r'},
      {"abc\r\n\nr", "abc", '\n'},      // one LF belongs to the CR
      {"abc", "abc", kEnd},
      {",r", "", 'r'},
      {"\r\nr", "", 'r'},
      {"   abc   ,r", "abc", 'r'},      // blanks around go
      {"abc  \t  ,r", "abc  \t", 'r'},  // trailing blanks go, tabs stay
      {"\t\tabc,r", "abc", 'r'},        // leading tabs go
      {"\t \tabc,r", " \tabc", 'r'},    // only the tabs before the first other character
      {"\t   ,r", "", 'r'},
      {"a\nb\n\n\rc,r", "abc", 'r'},    // LFs and a CR directly after them are dropped
      {"a\n\r\rb", "a", 'b'},           // a second CR ends the field
      {"a\0b\0,r"s, "ab", 'r'},
      {"a\"b\"c,r", "a\"b\"c", 'r'},    // quotes inside are ordinary
      {"\t\"in\"side,r", "in", 'r'},    // after the tabs, a quote starts a quoted value
      {"\t\"open,r", "open", 'r'},
      {"\n\"x\"y,r", "x", 'r'},
      // Quoted fields.
      {"\"a,b\r\nc\n\"x", "a,b\r\nc\n", 'x'},  // anything but NUL up to the quote
      {"\" \tq\0 \"r"s, " \tq ", 'r'},
      {"\"a\"   ,r", "a", 'r'},
      {"\"a\"  \r\nr", "a", 'r'},
      {"\"a\"\r\r", "a", '\r'},
      {"\"a\"  r", "a", 'r'},          // pushed back, begins the next field
      {"\"a\"\"b\"", "a", '"'},
      {"\"\"", "", kEnd},
      {"\"open to the end", "open to the end", kEnd},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    SettingsReader reader(c.input);
    EXPECT_EQ(ReadTextField(reader), c.field);
    EXPECT_EQ(reader.Next(), c.next);
  }
}

struct NumberCase {
  std::string input;
  float value;
  int next;
};

TEST(ReadNumberField, CollectsUpToItsSeparator) {
  const NumberCase cases[] = {
      {"12,r", 12, 'r'},
      {"12\r\nr", 12, 'r'},
      {"12\rr", 12, 'r'},
      {"   12", 12, kEnd},
      {"12 ,r", 12, 'r'},              // blanks, then the comma belongs to this field
      {"12   \r\nr", 12, 'r'},
      {"12  r", 12, 'r'},               // pushed back, begins the next field
      {"12 \r\r", 12, '\r'},
      {",r", 0, 'r'},
      {"\r\nr", 0, 'r'},
      {"1\n2\n\r3,r", 123, 'r'},        // LF collected and ignored, CR after it dropped
      {"1\n\r\r3", 1, '3'},
      {"1\0" "2,r"s, 12, 'r'},
      {"1\"2,r", 1, 'r'},               // a quote means nothing
      {"\"5\",r", 0, 'r'},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    SettingsReader reader(c.input);
    EXPECT_EQ(ReadNumberField(reader), c.value);
    EXPECT_EQ(reader.Next(), c.next);
  }
}

TEST(SettingsFields, DataEndingWhereAFieldShouldBeginFails) {
  for (const std::string input : {"", "   ", "  \x1A" "12"}) {
    SCOPED_TRACE(testing::PrintToString(input));
    SettingsReader textReader(input);
    EXPECT_THROW(ReadTextField(textReader), Failure);
    SettingsReader numberReader(input);
    EXPECT_THROW(ReadNumberField(numberReader), Failure);
  }
}

}  // namespace
}  // namespace envelope
