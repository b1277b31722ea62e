#include "services/numeric_print_form.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace envelope {
namespace {

constexpr int kExactDigits = 16;  // first rounding: the exact expansion to 16 significant digits
constexpr int kPrintDigits = 7;   // second rounding: to the 7 digits that are printed
constexpr int kPlainLimit = 7;    // at most 7 digits before and 7 after the point in plain form

// A decimal number: significant digits (most significant first, '0'..'9') times 10^exponent.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

constexpr std::uint32_t kLimbBase = 1'000'000'000;  // nine decimal digits per limb

// Little-endian limbs of base 10^9 times `factor`, in place.
void Multiply(std::vector<std::uint32_t>& limbs, std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (auto& limb : limbs) {
    const std::uint64_t product = std::uint64_t{limb} * factor + carry;
    limb = static_cast<std::uint32_t>(product % kLimbBase);
    carry = product / kLimbBase;
  }
  for (; carry != 0; carry /= kLimbBase) limbs.push_back(static_cast<std::uint32_t>(carry % kLimbBase));
}

// Multiplies by base^count in steps of at most base^stepPower (stepPower chosen to fit 32 bits).
void MultiplyByPower(std::vector<std::uint32_t>& limbs, std::uint32_t base, int count, int stepPower) {
  std::uint32_t step = 1;
  for (int i = 0; i < stepPower; ++i) step *= base;
  for (; count >= stepPower; count -= stepPower) Multiply(limbs, step);
  std::uint32_t rest = 1;
  for (int i = 0; i < count; ++i) rest *= base;
  Multiply(limbs, rest);
}

// The exact decimal value of a finite, non-zero |v|. A single is m * 2^k with m < 2^24, which
// is the integer m * 2^k when k >= 0 and m * 5^-k * 10^k otherwise.
Decimal ExactDecimal(float magnitude) {
  const auto bits = std::bit_cast<std::uint32_t>(magnitude);
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  std::uint32_t mantissa = bits & 0x7FFFFF;
  int power = -149;
  if (biased != 0) {
    mantissa |= 0x800000;
    power = biased - 150;
  }
  std::vector<std::uint32_t> limbs{mantissa};  // below 2^24, so one limb
  Decimal result;
  if (power >= 0) {
    MultiplyByPower(limbs, 2, power, 29);
  } else {
    MultiplyByPower(limbs, 5, -power, 13);
    result.exponent = power;
  }
  result.digits = std::to_string(limbs.back());
  for (auto it = limbs.rbegin() + 1; it != limbs.rend(); ++it) {
    const std::string limb = std::to_string(*it);
    result.digits += std::string(9 - limb.size(), '0') + limb;
  }
  return result;
}

// Keeps the first `count` significant digits, rounding half up on the next one.
void RoundHalfUp(Decimal& d, int count) {
  const auto keep = static_cast<std::size_t>(count);
  if (d.digits.size() <= keep) return;
  const bool up = d.digits[keep] >= '5';
  d.exponent += static_cast<int>(d.digits.size() - keep);
  d.digits.resize(keep);
  if (!up) return;
  std::size_t i = keep;
  while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
  if (i == 0) {
    // 99..9 became 100..0: one digit more, whose last zero goes into the exponent.
    d.digits.insert(d.digits.begin(), '1');
    d.digits.pop_back();
    ++d.exponent;
  } else {
    ++d.digits[i - 1];
  }
}

void DropTrailingZeros(Decimal& d) {
  while (d.digits.size() > 1 && d.digits.back() == '0') {
    d.digits.pop_back();
    ++d.exponent;
  }
}

std::string PlainNotation(const Decimal& d) {
  const int n = static_cast<int>(d.digits.size());
  const int e = d.exponent;
  if (e >= 0) return d.digits + std::string(static_cast<std::size_t>(e), '0');
  if (e + n > 0) {
    const auto point = static_cast<std::size_t>(e + n);
    return d.digits.substr(0, point) + "." + d.digits.substr(point);
  }
  std::string text = ".";
  text.append(static_cast<std::size_t>(-(e + n)), '0');
  return text + d.digits;
}

std::string ExponentNotation(const Decimal& d) {
  const int x = d.exponent + static_cast<int>(d.digits.size()) - 1;
  std::string text(1, d.digits[0]);
  if (d.digits.size() > 1) text.append(".").append(d.digits, 1);
  const int magnitude = x < 0 ? -x : x;
  text += x < 0 ? "E-" : "E+";
  text += static_cast<char>('0' + magnitude / 10);
  text += static_cast<char>('0' + magnitude % 10);
  return text;
}

}  // namespace

Text NumericPrintForm(float value) {
  Text form(1, value < 0 ? '-' : ' ');
  if (std::isnan(value)) return " NAN ";
  if (std::isinf(value)) return form + "INF ";
  Decimal d;
  if (value == 0) {
    d.digits = "0";
  } else {
    d = ExactDecimal(std::fabs(value));
    RoundHalfUp(d, kExactDigits);
    RoundHalfUp(d, kPrintDigits);
    DropTrailingZeros(d);
  }
  const int n = static_cast<int>(d.digits.size());
  const bool plain = d.exponent >= -kPlainLimit && d.exponent + n <= kPlainLimit;
  form += plain ? PlainNotation(d) : ExponentNotation(d);
  form += ' ';
  return form;
}

}  // namespace envelope
