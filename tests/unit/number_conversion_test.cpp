#include "services/number_conversion.hpp"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "services/failure.hpp"

namespace envelope {
namespace {

std::uint32_t Bits(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

const float kSmallestDenormal = std::ldexp(1.0f, -149);
const float kAboveOne = std::nextafter(1.0f, 2.0f);  // 1 + 2^-23

// The exact halfway point between 0 and the smallest denormal, 2^-150.
const std::string kHalfSmallestDenormal =
    "7.00649232162408535461864791644958065640130970938257885878534141944895541342930300743319"
    "094181060791015625E-46";
// Halfway between 1 and 1 + 2^-23.
const std::string kHalfAboveOne = "1.000000059604644775390625";
// Halfway between the largest single and 2^128.
const std::string kHalfAboveMax = "340282356779733661637539395458142568448";

struct Case {
  std::string text;
  std::optional<float> value;  // nothing: the field fails
};

void ExpectConversions(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    if (!c.value) {
      EXPECT_THROW(ConvertNumberField(c.text), Failure);
      continue;
    }
    const float value = ConvertNumberField(c.text);
    EXPECT_EQ(Bits(value), Bits(*c.value)) << value << " instead of " << *c.value;
  }
}

TEST(ConvertNumberField, HexadecimalAndOctal) {
  ExpectConversions({
      {"&H28", 40}, {"&h28", 40}, {"&Hff", 255}, {"  \t\n&H10", 16},
      {"&HFFFF", -1}, {"&H8000", -32768}, {"&H7FFF", 32767},       // 16 bits are signed
      {"&HFFFF&", 65535}, {"&H8000&", 32768},                       // unless "&" follows
      {"&H10000", 65536}, {"&HFFFFFFFF", -1}, {"&H80000000", -2147483648.0f},
      {"&O17", 15}, {"&o17", 15}, {"&17", 15}, {"&177777", -1}, {"&O177777&", 65535},
      {"&O8", 0}, {"&8", 0}, {"&", 0}, {"&H", 0}, {"&HG1", 0}, {"&H1G", 1},
      {"&H1\t0", 1}, {"&H1\n0", 1}, {"&\tH10", 0},                // a tab or LF ends it
      {"&H10%", 16}, {"&HFFFF%", -1}, {"&H10000%", std::nullopt},
      {"&H10!", 16}, {"&H10#", 16}, {"&H1F&", 31}, {"&H10000&", 65536},
  });
}

TEST(ConvertNumberField, TypeMarks) {
  ExpectConversions({
      {"12!", 12}, {"12#", 12}, {"1.5!", 1.5f}, {"1.5#", 1.5f}, {"1E2#", 100}, {"12#%", 12},
      {"12%", 12}, {"-32768%", -32768}, {"32767%", 32767}, {"+007%", 7}, {"12%abc", 12},
      {"32768%", std::nullopt}, {"-32769%", std::nullopt}, {"99999999999999999999%", std::nullopt},
      {"1.5%", std::nullopt}, {"1.0%", std::nullopt}, {"2.%", std::nullopt},
      {"1E2%", std::nullopt}, {"1D0%", std::nullopt}, {"1e%", std::nullopt},
      {"12&", 12}, {"2147483647&", 2147483648.0f}, {"-2147483648&", -2147483648.0f},
      {"2147483648&", std::nullopt}, {"-2147483649&", std::nullopt},
      {"1.5&", std::nullopt}, {"1E1&", std::nullopt},
      {"1\t2%", 12}, {"12\t%", 12},
  });
}

TEST(ConvertNumberField, DecimalForms) {
  ExpectConversions({
      {"12", 12}, {"+12", 12}, {"-12", -12}, {"12.5", 12.5f}, {".5", 0.5f}, {"5.", 5},
      {"0.1", 0.1f}, {"1.2.3", 1.2f}, {"1-2", 1}, {"1+2", 1}, {"12abc", 12}, {"1,5", 1},
      {"1E2", 100}, {"1e2", 100}, {"1D2", 100}, {"1d2", 100}, {"1E+2", 100}, {"1E-2", 0.01f},
      {"2.5E", 2.5f}, {"2.5e+", 2.5f}, {"2.5D-", 2.5f}, {"2.5dX", 2.5f},  // no exponent digits
      {"1E2E3", 100}, {"1E2.5", 100}, {"1.5E1", 15}, {"-2.5E0", -2.5f},
      {"1E0000000000000000000002", 100},
      // Tabs and LFs inside a decimal number do not count.
      {"12\t40", 1240}, {"1\n2", 12}, {"1\t.\t5", 1.5f}, {"-\t5", -5}, {"1E\t-\n2", 0.01f},
      {" \t\n7", 7},
      // No digits.
      {"", 0}, {"abc", 0}, {"-", 0}, {"+", 0}, {".", 0}, {"--5", 0}, {"+-5", 0}, {"E5", 0},
      {"\"5\"", 0},
      // Ties go to the even single.
      {"16777217", 16777216}, {"16777219", 16777220},
  });
}

TEST(ConvertNumberField, ZeroNeverCarriesASign) {
  ExpectConversions({
      {"-0", 0.0f}, {"-0.000", 0.0f}, {"-0E5", 0.0f}, {"-abc", 0.0f}, {"-", 0.0f},
      {"-1E-50", 0.0f}, {"&H0", 0.0f},
  });
}

TEST(ConvertNumberField, RangeEdges) {
  ExpectConversions({
      {"3.4028235E38", FLT_MAX}, {"-3.4028235E38", -FLT_MAX}, {"3.40282356E38", FLT_MAX},
      {"340282356779733661637539395458142568447", FLT_MAX},  // just below the halfway point
      {kHalfAboveMax, std::nullopt},                          // rounds to infinity
      {"3.4028236E38", std::nullopt}, {"-3.4028236E38", std::nullopt}, {"1E39", std::nullopt},
      {"1E999999999999999999999", std::nullopt}, {"0E999999999999", 0}, {"1" + std::string(50, '0'), std::nullopt},
      {"1.17549435E-38", FLT_MIN}, {"1E-40", 1e-40f},
      {"1.4E-45", kSmallestDenormal}, {"1E-45", kSmallestDenormal}, {"8E-46", kSmallestDenormal},
      {"-1E-45", -kSmallestDenormal},
      {kHalfSmallestDenormal, 0}, {"7E-46", 0}, {"1E-50", 0}, {"1E-999999999999999", 0},
  });
}

TEST(ConvertNumberField, LongDigitStringsRoundOnce) {
  const std::string zeros(5000, '0');
  ExpectConversions({
      {kHalfAboveOne + zeros, 1.0f},              // an exact tie goes to even
      {kHalfAboveOne + zeros + "1", kAboveOne},   // any digit far out breaks the tie
      {"1" + zeros + "E-5000", 1},
      {"0." + zeros + "1E5001", 1},
      {"1" + zeros + "." + zeros + "9", std::nullopt},
      {zeros + "12" + zeros + "E-5000", 12},
  });
}

// Decimal values whose nearest single differs from the single nearest to their nearest
// double: rounding twice gives the wrong value.
TEST(ConvertNumberField, RoundsOnceNotThroughADouble) {
  const Case cases[] = {
      {kHalfAboveOne + "000000000000001", kAboveOne},
      {"1.000000178813934326171874999999999999999", kAboveOne},
      {"340282356779733661637539395458142568447", FLT_MAX},
      {"7.00649232162408535461864791644958065640130970938257885878534141944895541342930300743319"
       "0941810607910156251E-46",
       kSmallestDenormal},
      {"1.00000005960464\t4775390625000000000000001D0", kAboveOne},
      {"10000000.59604644775390625000000000001E-7", kAboveOne},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string plain;
    for (char ch : c.text) {
      if (ch != '\t') plain.push_back(ch == 'D' ? 'E' : ch);
    }
    const float twice = static_cast<float>(std::strtod(plain.c_str(), nullptr));
    ASSERT_NE(Bits(twice), Bits(*c.value)) << "the case does not tell the roundings apart";
    EXPECT_EQ(Bits(ConvertNumberField(c.text)), Bits(*c.value));
  }
}

}  // namespace
}  // namespace envelope
