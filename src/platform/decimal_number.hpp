// A whole number written in decimal digits, as command lines, LPT1 and the program's own files
// give them: digits only (no sign, no blank, no '+'), in a range; nothing otherwise, a number
// too large for its type included.
#pragma once

#include <charconv>
#include <optional>
#include <string_view>

namespace envelope::platform {

template <typename Number>
std::optional<Number> ParseDecimal(std::string_view text, Number least, Number most) {
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < least || value > most) return std::nullopt;
  return value;
}

}  // namespace envelope::platform
