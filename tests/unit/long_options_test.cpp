// The one reading of long options both batch programs use, by a table of words and what they
// give; and the decimal numbers their values and LPT1's port are.
#include "services/long_options.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/decimal_number.hpp"

namespace envelope {
namespace {

struct Words {
  std::string name;
  bool flag = false;
};

const LongOption<Words> kTable[] = {
    {"--name", true,
     [](Words& w, const std::string& value) -> std::string {
       if (value == "bad") return "--name refuses bad";
       w.name = value;
       return {};
     }},
    {"--flag", false, [](Words& w, const std::string&) -> std::string { w.flag = true; return {}; }},
};

std::string Unknown(const std::string& argument, const std::string& name) { return "no " + name + " in " + argument; }

TEST(LongOptions, ReadByTheSameRulesInEveryProgram) {
  const struct {
    std::vector<std::string> args;
    std::string name;
    bool flag;
    std::vector<std::string> operands;
    std::string error;
    bool help = false;
  } cases[] = {
      {{"--name", "x", "a"}, "x", false, {"a"}, ""},
      {{"--name=x=y", "--flag"}, "x=y", true, {}, ""},
      {{"--name="}, "", false, {}, ""},
      {{"a", "-", "", "--", "--flag", "-x"}, "", false, {"a", "-", "", "--flag", "-x"}, ""},
      {{"--name"}, "", false, {}, "--name needs a value"},
      {{"--flag=1"}, "", false, {}, "--flag takes no value"},
      {{"--other=3"}, "", false, {}, "no --other in --other=3"},
      {{"-x"}, "", false, {}, "no -x in -x"},
      {{"--name", "bad"}, "", false, {}, "--name refuses bad"},
      {{"--flag", "-h", "--other"}, "", true, {}, "", true},
      {{"--", "--help"}, "", false, {"--help"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Words words;
    const CommandLineRead read = ReadLongOptions(c.args, kTable, words, Unknown);
    EXPECT_EQ(read.error, c.error);
    EXPECT_EQ(read.help, c.help);
    if (!c.error.empty()) continue;
    EXPECT_EQ(words.name, c.name);
    EXPECT_EQ(words.flag, c.flag);
    EXPECT_EQ(read.operands, c.operands);
  }
  Words words;
  EXPECT_TRUE(ReadLongOptions({"--version", "--other"}, kTable, words, Unknown).version);
}

TEST(DecimalNumber, DigitsOnlyInTheirRange) {
  const struct {
    std::string text;
    std::optional<std::uint16_t> port;
  } cases[] = {
      {"9100", 9100}, {"1", 1}, {"65535", 65535}, {"007", 7},
      {"0", std::nullopt}, {"65536", std::nullopt}, {"99999999999999999999", std::nullopt},
      {"", std::nullopt}, {"+1", std::nullopt}, {"-1", std::nullopt}, {" 1", std::nullopt},
      {"1 ", std::nullopt}, {"1x", std::nullopt}, {"0x10", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(platform::ParseDecimal<std::uint16_t>(c.text, 1, 65535), c.port);
  }
  const auto most = std::numeric_limits<std::size_t>::max();
  EXPECT_EQ(platform::ParseDecimal<std::size_t>(std::to_string(most), 1, most), most);
  EXPECT_EQ(platform::ParseDecimal<int>("-5", -10, 10), std::nullopt) << "no sign, even where the range has room";
}

}  // namespace
}  // namespace envelope
