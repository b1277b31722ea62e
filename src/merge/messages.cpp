#include "merge/messages.hpp"

#include <cstdio>

namespace envelope::merge {

void Say(const std::string& text) { std::fprintf(stderr, "envelope-merge: %s\n", text.c_str()); }

std::string Shown(const std::string& text) {
  std::string out(text);
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return out;
}

std::string RecordPlace(const std::string& file, std::size_t line, std::size_t record, const std::string& name) {
  return Shown(file) + ":" + std::to_string(line) + ": record " + std::to_string(record) +
         (name.empty() ? std::string() : " (" + Shown(name) + ")");
}

}  // namespace envelope::merge
