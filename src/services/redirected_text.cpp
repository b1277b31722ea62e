/*
 * Filters text for redirected output while tracking the column that TextScreen's fit rule reads
 * before each write.
 */
#include "services/redirected_text.hpp"

#include <cstdint>

namespace envelope {
namespace {

constexpr int kTabWidth = 8;

}  // namespace

void RedirectedText::Append(std::string& out, std::string_view text) {
  for (char c : text) {
    const auto code = static_cast<std::uint8_t>(c);
    if (code == 0) continue;
    if (code == 10 || code == 13) {
      EndLine(out);
      continue;
    }
    out += c;
    if (code == 9) {
      // Column 1 advances by 8 - 0 to 9; column 8 advances by 8 - 7, also to 9.
      column_ += kTabWidth - (column_ - 1) % kTabWidth;
    } else if (code >= 32) {
      ++column_;
    }
  }
}

void RedirectedText::EndLine(std::string& out) {
  out += "\r\n";
  column_ = 1;
}

}  // namespace envelope
