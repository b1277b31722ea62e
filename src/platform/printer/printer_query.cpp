#include "platform/printer/printer_query.hpp"

#include <algorithm>
#include <utility>

namespace envelope::platform {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// %XX to its byte; false for a '%' without two hex digits.
bool PercentDecode(std::string_view text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    const int high = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
    const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
    if (low < 0) return false;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return true;
}

}  // namespace

bool ParsePrinterQuery(std::string_view query, std::vector<QueryItem>& items, std::string& problem) {
  items.clear();
  if (query.empty()) {
    problem = "empty query after ?";
    return false;
  }
  for (std::size_t start = 0;;) {
    const auto end = std::min(query.find('&', start), query.size());
    const std::string_view item = query.substr(start, end - start);
    const auto equals = item.find('=');
    QueryItem decoded;
    if (item.empty()) {
      problem = "empty query item";
      return false;
    }
    if (equals == std::string_view::npos || equals == 0) {
      problem = "not KEY=VALUE: " + std::string(item);
      return false;
    }
    if (!PercentDecode(item.substr(0, equals), decoded.key) || !PercentDecode(item.substr(equals + 1), decoded.value)) {
      problem = "bad percent escape in " + std::string(item);
      return false;
    }
    const bool repeated = std::any_of(items.begin(), items.end(), [&](const QueryItem& i) { return i.key == decoded.key; });
    if (repeated) {
      problem = decoded.key + " given twice";
      return false;
    }
    items.push_back(std::move(decoded));
    if (end == query.size()) return true;
    start = end + 1;
  }
}

}  // namespace envelope::platform
