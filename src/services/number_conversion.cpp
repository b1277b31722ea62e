#include "services/number_conversion.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "services/failure.hpp"

namespace envelope {

namespace {

// Significant digits kept for rounding. Every midpoint between two singles has far fewer
// significant decimal digits than this, so the digits beyond it only matter as "some
// nonzero digit follows", kept as one extra nonzero digit.
constexpr std::size_t kKeptDigits = 800;
// Exponent digits saturate here; any larger exponent already over- or underflows.
constexpr std::int64_t kExponentCap = 1'000'000'000;
// Magnitude of a whole number saturates here, well past every mark's range.
constexpr std::int64_t kWholeCap = std::int64_t{1} << 40;

enum class Mark { kNone, kSingle, kDouble, kInteger, kLong };

struct MarkEntry {
  char letter;
  Mark mark;
};
constexpr MarkEntry kMarks[] = {
    {'!', Mark::kSingle}, {'#', Mark::kDouble}, {'%', Mark::kInteger}, {'&', Mark::kLong}};

struct Range {
  std::int64_t low, high;
};
constexpr Range kIntegerRange{-32768, 32767};
constexpr Range kLongRange{-2147483648LL, 2147483647LL};

[[noreturn]] void Fail(const std::string& reason) { throw Failure(FailureKind::SettingsFile, reason); }

constexpr const char* kOutOfRange = "number out of range";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The field's characters with one of look-ahead.
class Cursor {
 public:
  explicit Cursor(NumberSource& source) : source_(source), current_(source.Next()) {}
  bool AtEnd() const { return current_ < 0; }
  // Past the end stands a NUL, which fits no digit, sign, point, letter or mark.
  char Peek() const { return AtEnd() ? '\0' : static_cast<char>(current_); }
  void Advance() {
    if (!AtEnd()) current_ = source_.Next();
  }
  bool Take(char a, char b) {
    if (AtEnd() || (Peek() != a && Peek() != b)) return false;
    Advance();
    return true;
  }
  void SkipAnyOf(std::string_view set) {
    while (!AtEnd() && set.find(Peek()) != std::string_view::npos) Advance();
  }
  // Inside a decimal number tabs and LFs do not count.
  void SkipIgnored() { SkipAnyOf("\t\n"); }

 private:
  NumberSource& source_;
  int current_;
};

class TextSource final : public NumberSource {
 public:
  explicit TextSource(std::string_view text) : text_(text) {}
  int Next() override {
    if (position_ >= text_.size()) return -1;
    return static_cast<unsigned char>(text_[position_++]);
  }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

// The mark standing at the cursor; whatever follows it is ignored.
Mark MarkAt(const Cursor& cursor) {
  for (const MarkEntry& entry : kMarks) {
    if (cursor.Peek() == entry.letter) return entry.mark;
  }
  return Mark::kNone;
}

char MarkLetter(Mark mark) { return mark == Mark::kInteger ? '%' : '&'; }

void RequireInRange(std::int64_t value, Mark mark) {
  const Range range = mark == Mark::kInteger ? kIntegerRange : kLongRange;
  if (value < range.low || value > range.high) {
    Fail(std::string(kOutOfRange) + " for the type mark " + MarkLetter(mark) + " (" + std::to_string(range.low) +
         " to " + std::to_string(range.high) + ")");
  }
}

// ---- Hexadecimal and octal ------------------------------------------------------------

int DigitValue(char c, unsigned base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  return value >= 0 && static_cast<unsigned>(value) < base ? value : -1;
}

// The cursor stands after the "&".
float ConvertRadix(Cursor& cursor) {
  unsigned base = 8;
  if (cursor.Take('H', 'h')) {
    base = 16;
  } else {
    cursor.Take('O', 'o');
  }
  std::uint32_t bits = 0;
  for (int d = DigitValue(cursor.Peek(), base); d >= 0; d = DigitValue(cursor.Peek(), base)) {
    bits = bits * base + static_cast<std::uint32_t>(d);
    cursor.Advance();
  }
  const Mark mark = MarkAt(cursor);
  std::int64_t value = static_cast<std::int32_t>(bits);
  if (bits <= 0xFFFF && mark != Mark::kLong) value = static_cast<std::int16_t>(bits);
  if (mark == Mark::kInteger || mark == Mark::kLong) RequireInRange(value, mark);
  return static_cast<float>(value);
}

// ---- Decimal ----------------------------------------------------------------------------

struct Decimal {
  bool negative = false;
  std::string digits;           // significant digits, no leading zero
  bool moreNonzeroDigits = false;
  std::int64_t scale = 0;       // value = digits * 10^scale
  std::int64_t wholeMagnitude = 0;
  bool hasPoint = false;
  bool hasExponent = false;
};

void AddMantissaDigit(Decimal& number, int digit) {
  if (!number.hasPoint) {
    number.wholeMagnitude = std::min(number.wholeMagnitude * 10 + digit, kWholeCap);
  }
  if (number.digits.empty() && digit == 0) {
    if (number.hasPoint) --number.scale;
    return;
  }
  if (number.digits.size() < kKeptDigits) {
    number.digits.push_back(static_cast<char>('0' + digit));
    if (number.hasPoint) --number.scale;
    return;
  }
  number.moreNonzeroDigits = number.moreNonzeroDigits || digit != 0;
  if (!number.hasPoint) ++number.scale;
}

void ScanMantissa(Cursor& cursor, Decimal& number) {
  for (;;) {
    cursor.SkipIgnored();
    const char c = cursor.Peek();
    if (IsDigit(c)) {
      AddMantissaDigit(number, c - '0');
    } else if (c == '.' && !number.hasPoint) {
      number.hasPoint = true;
    } else {
      return;
    }
    cursor.Advance();
  }
}

// A letter without digits is exponent 0.
std::int64_t ScanExponent(Cursor& cursor, Decimal& number) {
  cursor.SkipIgnored();
  if (!cursor.Take('E', 'e') && !cursor.Take('D', 'd')) return 0;
  number.hasExponent = true;
  cursor.SkipIgnored();
  bool negative = false;
  if (cursor.Peek() == '-' || cursor.Peek() == '+') {
    negative = cursor.Peek() == '-';
    cursor.Advance();
  }
  std::int64_t exponent = 0;
  for (cursor.SkipIgnored(); IsDigit(cursor.Peek()); cursor.SkipIgnored()) {
    exponent = std::min(exponent * 10 + (cursor.Peek() - '0'), kExponentCap);
    cursor.Advance();
  }
  return negative ? -exponent : exponent;
}

// Rounds digits * 10^scale once to the nearest single.
float RoundToSingle(std::string digits, std::int64_t scale, bool moreNonzeroDigits) {
  if (moreNonzeroDigits) {
    digits.push_back('1');
    --scale;
  }
  const std::int64_t magnitude = static_cast<std::int64_t>(digits.size()) + scale;  // < 10^this
  if (magnitude > 40) Fail(kOutOfRange);  // at least 10^39
  if (magnitude < -46) return 0.0f;  // below 10^-46, under half the smallest denormal
  const std::string normalised = digits + "e" + std::to_string(scale);
  const float value = std::strtof(normalised.c_str(), nullptr);
  if (std::isinf(value)) Fail(kOutOfRange);
  return value;
}

float ConvertDecimal(Cursor& cursor) {
  Decimal number;
  if (cursor.Peek() == '-' || cursor.Peek() == '+') {
    number.negative = cursor.Peek() == '-';
    cursor.Advance();
  }
  ScanMantissa(cursor, number);
  const std::int64_t exponent = ScanExponent(cursor, number);
  cursor.SkipIgnored();
  const Mark mark = MarkAt(cursor);
  if (mark == Mark::kInteger || mark == Mark::kLong) {
    if (number.hasPoint || number.hasExponent) {
      Fail(std::string("the type mark ") + MarkLetter(mark) + " needs a whole number without point or exponent");
    }
    RequireInRange(number.negative ? -number.wholeMagnitude : number.wholeMagnitude, mark);
  }
  if (number.digits.empty()) return 0.0f;
  const float magnitude =
      RoundToSingle(std::move(number.digits), number.scale + exponent, number.moreNonzeroDigits);
  if (magnitude == 0.0f) return 0.0f;
  return number.negative ? -magnitude : magnitude;
}

}  // namespace

float ConvertNumberField(std::string_view text) {
  TextSource source(text);
  return ConvertNumberField(source);
}

float ConvertNumberField(NumberSource& characters) {
  Cursor cursor(characters);
  cursor.SkipAnyOf(" \t\n");
  if (cursor.Peek() == '&') {
    cursor.Advance();
    return ConvertRadix(cursor);
  }
  return ConvertDecimal(cursor);
}

}  // namespace envelope
