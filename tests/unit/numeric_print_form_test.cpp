#include "services/numeric_print_form.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace envelope {
namespace {

TEST(NumericPrintForm, KnownValues) {
  struct Case {
    float value;
    const char* form;
  };
  const Case cases[] = {
      {40.0f, " 40 "},
      {10.0f, " 10 "},
      {2.5f, " 2.5 "},
      {-3.0f, "-3 "},
      {0.0f, " 0 "},
      {-0.0f, " 0 "},
      {-0.25f, "-.25 "},
      {0.0001f, " .0001 "},
      {0.0000001f, " .0000001 "},
      {0.00000015f, " 1.5E-07 "},
      {123.456f, " 123.456 "},
      {1.9999999f, " 2 "},
      {3.1415926f, " 3.141593 "},
      {1.0f / 3.0f, " .3333333 "},
      {1234567.0f, " 1234567 "},
      {10000000.0f, " 1E+07 "},
      {12345678.0f, " 1.234568E+07 "},
      {1E+10f, " 1E+10 "},
      // The print job's margins.
      {12.5f, " 12.5 "},
      {-5.0f, "-5 "},
      // Half up on the 8th digit, not to even: 12345665 is exact in single precision.
      {12345665.0f, " 1.234567E+07 "},
      {9999999.0f, " 9999999 "},
      {99999997952.0f, " 1E+11 "},  // the carry runs through every digit
      {0.5f, " .5 "},
      {1.0f, " 1 "},
      {-1e-7f, "-.0000001 "},
      {1e-8f, " 1E-08 "},
      {0.1f, " .1 "},
      {0.12345678f, " .1234568 "},
      {0.012345678f, " 1.234568E-02 "},  // 8 digits after the point
      {1234567.5f, " 1234568 "},
      {std::numeric_limits<float>::max(), " 3.402823E+38 "},
      {-std::numeric_limits<float>::max(), "-3.402823E+38 "},
      {std::numeric_limits<float>::min(), " 1.175494E-38 "},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45 "},
      {std::numeric_limits<float>::infinity(), " INF "},
      {-std::numeric_limits<float>::infinity(), "-INF "},
      {std::numeric_limits<float>::quiet_NaN(), " NAN "},
  };
  for (const auto& c : cases) EXPECT_EQ(NumericPrintForm(c.value), c.form) << "value " << c.value;
}

// The same rule, reached another way: the C library's exact decimal expansion, the two
// roundings in 64-bit integers, and the C library's %f / %E for the two notations.
std::string ReferenceForm(float v) {
  const std::string sign = v < 0 ? "-" : " ";
  if (v == 0) return " 0 ";
  char buf[160];
  // 119 significant digits: every single's expansion has at most 112.
  std::snprintf(buf, sizeof buf, "%.118e", std::fabs(static_cast<double>(v)));
  std::string digits(1, buf[0]);
  const char* p = buf + 2;
  for (; *p != 'e'; ++p) digits += *p;
  const int firstExponent = std::atoi(p + 1);  // |v| = d.ddd * 10^firstExponent

  std::uint64_t n = 0;  // the first 17 digits
  for (int i = 0; i < 17; ++i) n = n * 10 + static_cast<std::uint64_t>(digits[static_cast<std::size_t>(i)] - '0');
  int e = firstExponent - 16;                 // |v| ~ n * 10^e
  n = (n + 5) / 10, ++e;                      // half up to 16 digits
  if (n == 10'000'000'000'000'000ull) n /= 10, ++e;
  n = (n + 500'000'000) / 1'000'000'000, e += 9;  // half up to 7 digits
  if (n == 10'000'000) n /= 10, ++e;
  while (n % 10 == 0) n /= 10, ++e;
  const int count = static_cast<int>(std::to_string(n).size());

  char body[64];
  if (e >= -7 && e + count <= 7) {
    const long double value = static_cast<long double>(n) * std::pow(10.0L, e);
    std::snprintf(body, sizeof body, "%.*Lf", e < 0 ? -e : 0, value);
    std::string plain = body;
    if (plain.rfind("0.", 0) == 0) plain.erase(0, 1);
    return sign + plain + " ";
  }
  std::snprintf(body, sizeof body, "%.*E", count - 1, static_cast<double>(n) * std::pow(10.0, e));
  return sign + body + " ";
}

TEST(NumericPrintForm, ReferenceAgreesWithTheKnownValues) {
  for (const float v : {40.0f, -0.25f, 0.0001f, 0.00000015f, 1.9999999f, 12345678.0f, 1E+10f, 12345665.0f})
    EXPECT_EQ(ReferenceForm(v), NumericPrintForm(v)) << v;
}

TEST(NumericPrintForm, MatchesTheReferenceOnRandomBitPatterns) {
  std::mt19937 random(20240611);
  int compared = 0;
  for (int i = 0; i < 100'000; ++i) {
    const float v = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (!std::isfinite(v)) continue;
    ++compared;
    const std::string form = NumericPrintForm(v);
    ASSERT_EQ(form, ReferenceForm(v)) << std::hexfloat << v;
    ASSERT_GE(form.size(), 3u);
    ASSERT_LE(form.size(), 14u);
  }
  EXPECT_GT(compared, 95'000);
}

// Short decimals, as settings are written, land next to the rounding boundaries.
TEST(NumericPrintForm, MatchesTheReferenceOnShortDecimals) {
  std::mt19937 random(7);
  std::uniform_int_distribution<std::int64_t> mantissa(-999'999'999, 999'999'999);
  std::uniform_int_distribution<int> scale(-12, 12);
  for (int i = 0; i < 50'000; ++i) {
    const float v = static_cast<float>(static_cast<double>(mantissa(random)) * std::pow(10.0, scale(random)));
    ASSERT_EQ(NumericPrintForm(v), ReferenceForm(v)) << std::hexfloat << v;
  }
}

}  // namespace
}  // namespace envelope
