#include "merge/envelopes/line_template.hpp"

#include <cctype>

namespace envelope::merge {
namespace {

// Blanks and punctuation: what separates fields on a line.
bool IsSeparator(unsigned char c) { return c < 0x80 && (std::isspace(c) || std::ispunct(c)); }

bool OnlySeparators(const std::string& text) {
  for (const char c : text) {
    if (!IsSeparator(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::string Folded(const std::string& text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string TrimmedOfSeparators(const std::string& text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && IsSeparator(static_cast<unsigned char>(text[first]))) ++first;
  while (last > first && IsSeparator(static_cast<unsigned char>(text[last - 1]))) --last;
  if (first == last) return {};
  // Only blanks are cut at the ends: "Smith Jr." keeps its full stop.
  first = text.find_first_not_of(" \t");
  last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

int FieldIndex(const std::vector<std::string>& names, const std::string& name) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<int>(i);
  }
  const std::string folded = Folded(name);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (Folded(names[i]) == folded) return static_cast<int>(i);
  }
  return -1;
}

std::optional<LineTemplate> LineTemplate::Parse(const std::string& text, std::string& error) {
  LineTemplate t;
  std::string literal;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if ((c == '{' || c == '}') && i + 1 < text.size() && text[i + 1] == c) {
      literal.push_back(c);
      ++i;
      continue;
    }
    if (c == '}') {
      error = "a } without its {";
      return std::nullopt;
    }
    if (c != '{') {
      literal.push_back(c);
      continue;
    }
    const auto close = text.find('}', i + 1);
    if (close == std::string::npos) {
      error = "a { without its }";
      return std::nullopt;
    }
    t.pieces_.push_back({false, literal});
    literal.clear();
    t.pieces_.push_back({true, text.substr(i + 1, close - i - 1)});
    i = close;
  }
  t.pieces_.push_back({false, literal});
  return t;
}

std::vector<std::string> LineTemplate::FieldNames() const {
  std::vector<std::string> names;
  for (const Piece& p : pieces_) {
    if (p.field) names.push_back(p.text);
  }
  return names;
}

std::string LineTemplate::Expand(const std::vector<std::string>& values, const std::vector<int>& index) const {
  // Pieces alternate: literal, field, literal, ... literal. `gap` is the literal waiting to go
  // between the text so far and the next field that has a value.
  std::string out;
  std::string gap;
  bool anyField = false;
  bool anyValue = false;
  bool lastEmpty = false;
  std::size_t k = 0;
  for (const Piece& p : pieces_) {
    if (!p.field) {
      if (lastEmpty && OnlySeparators(gap) && OnlySeparators(p.text)) {
        // Around an empty field: before the first value there is nothing to separate, later
        // the separator after the last value stays ("City, ZIP" without the state).
        if (!anyValue) gap.clear();
      } else {
        gap += p.text;
      }
      continue;
    }
    anyField = true;
    const int i = k < index.size() ? index[k] : -1;
    ++k;
    const std::string value = i >= 0 && static_cast<std::size_t>(i) < values.size() ? values[i] : std::string();
    lastEmpty = value.empty();
    if (lastEmpty) continue;
    out += gap;
    gap.clear();
    out += value;
    anyValue = true;
  }
  if (!(lastEmpty && OnlySeparators(gap))) out += gap;
  if (anyField && !anyValue) return {};
  return TrimmedOfSeparators(out);
}

}  // namespace envelope::merge
