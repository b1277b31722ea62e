#include "merge/input/paragraph_reader.hpp"

#include "merge/input/csv_reader.hpp"

namespace envelope::merge {
namespace {

// One line without its line end; false at the end of the text.
bool ReadLine(TextStream& text, std::string& line, bool& tooLong) {
  line.clear();
  if (text.Peek() == TextStream::kEnd) return false;
  for (int c = text.Get(); c != TextStream::kEnd && c != '\n'; c = text.Get()) {
    if (line.size() < kLongestField) {
      line.push_back(static_cast<char>(c));
    } else {
      tooLong = true;
    }
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool Blank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

}  // namespace

const std::vector<std::string>& ParagraphFieldNames() {
  static const std::vector<std::string> names = {"Line 1", "Line 2", "Line 3", "Line 4", "Line 5"};
  return names;
}

bool ParagraphReader::Next(AddressRecord& record) {
  record = AddressRecord{};
  record.kind = RecordKind::Paragraph;
  record.names = &ParagraphFieldNames();
  std::string line;
  bool tooLong = false;
  for (;;) {
    const std::size_t number = text_.Line();
    if (!ReadLine(text_, line, tooLong)) break;
    if (Blank(line)) {
      if (record.values.empty()) continue;
      break;
    }
    if (record.values.empty()) record.line = number;
    // A sixth line is kept to be reported; more are not held.
    if (record.values.size() <= 5) record.values.push_back(line);
  }
  if (tooLong) record.problem = "a line longer than " + std::to_string(kLongestField) + " bytes";
  return !record.values.empty();
}

}  // namespace envelope::merge
