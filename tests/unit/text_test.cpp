/*
 * Runs UpperCase over a table of input and expected pairs.
 */
#include "services/text.hpp"

#include <gtest/gtest.h>

namespace envelope {
namespace {

TEST(UpperCase, ChangesOnlyAsciiLowerCaseLetters) {
  struct Case { std::string in, out; };
  // '`' and '{' sit just outside a to z; the explicit length 2 keeps the letter after the NUL.
  const Case cases[] = {
      {"y", "Y"}, {"Y", "Y"}, {"", ""}, {"09", "09"}, {"\x81", "\x81"},
      {"proportional", "PROPORTIONAL"}, {"a{z`", "A{Z`"}, {std::string("\0a", 2), std::string("\0A", 2)},
  };
  for (const auto& c : cases) EXPECT_EQ(UpperCase(c.in), c.out) << c.in;
}


}  // namespace
}  // namespace envelope
