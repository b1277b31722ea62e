#include "merge/input/input_start.hpp"

#include <algorithm>

namespace envelope::merge {
namespace {

constexpr std::size_t kPairsLookedAt = 4096;
constexpr std::size_t kLeastZeroShare = 8;  // at least one pair in this many holds a zero byte

bool StartsWithMark(std::string_view start) {
  return start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF") || start.starts_with("\xEF\xBB\xBF");
}

std::size_t LineOf(std::string_view text, std::size_t at) {
  return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
}

}  // namespace

std::string Utf16ByItsZeroBytes(std::string_view start) {
  if (StartsWithMark(start)) return {};
  const std::size_t pairs = std::min(start.size() / 2, kPairsLookedAt);
  std::size_t zeroFirst = 0;
  std::size_t zeroSecond = 0;
  bool lineEndFirst = false;   // a line feed as the low byte of a little-endian unit
  bool lineEndSecond = false;  // or of a big-endian one
  for (std::size_t i = 0; i < pairs; ++i) {
    const bool first = start[2 * i] == '\0';
    const bool second = start[2 * i + 1] == '\0';
    if (first && second) return {};  // U+0000 is no text, nor is UTF-32
    zeroFirst += first ? 1 : 0;
    zeroSecond += second ? 1 : 0;
    lineEndFirst = lineEndFirst || start[2 * i] == '\n';
    lineEndSecond = lineEndSecond || start[2 * i + 1] == '\n';
  }
  if (pairs == 0) return {};
  // A last byte without its pair, when the whole start was looked at, is the first of a pair:
  // "\x01\0\0" ends in two zero bytes, which no UTF-16 of letters has.
  if (pairs < kPairsLookedAt && start.size() % 2 != 0) {
    zeroFirst += start.back() == '\0' ? 1 : 0;
    lineEndFirst = lineEndFirst || start.back() == '\n';
  }
  // Its zero bytes on one side only, and its line feeds on the other.
  if (zeroFirst == 0 && !lineEndSecond && zeroSecond * kLeastZeroShare >= pairs) return "UTF-16LE";
  if (zeroSecond == 0 && !lineEndFirst && zeroFirst * kLeastZeroShare >= pairs) return "UTF-16BE";
  return {};
}

std::string StartProblem(std::string_view start, bool whole, const std::string& encoding) {
  const bool wide = !encoding.empty() || start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF") ||
                    !Utf16ByItsZeroBytes(start).empty();
  if (const auto zero = start.find('\0'); !wide && zero != std::string_view::npos) {
    return "a zero byte on line " + std::to_string(LineOf(start, zero)) +
           ": not UTF-8 text (UTF-16 or UTF-32 without a byte order mark? name the encoding with --encoding)";
  }
  if (!whole && start.size() >= kStartLookedAt && start.find_first_of("\n\r") == std::string_view::npos) {
    return "no line end in its first " + std::to_string(kStartLookedAt >> 20) +
           " MiB: not an address book (a CSV, vCard or text file)";
  }
  return {};
}

}  // namespace envelope::merge
