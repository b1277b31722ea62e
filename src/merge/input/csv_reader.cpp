#include "merge/input/csv_reader.hpp"

namespace envelope::merge {
namespace {

constexpr int kEnd = TextStream::kEnd;

// Field text without the blanks around it that exporters leave.
std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// One row's fields; false at the end of the text before any byte.
bool ReadRow(TextStream& text, char separator, std::vector<std::string>& fields, std::string& problem) {
  fields.clear();
  if (text.Peek() == kEnd) return false;
  std::string field;
  bool quoted = false;
  bool tooLong = false;
  const std::size_t start = text.Line();
  for (;;) {
    const int c = text.Get();
    if (c == kEnd) {
      if (quoted) problem = "a quoted field from line " + std::to_string(start) + " is never closed";
      break;
    }
    if (quoted) {
      if (c == '"') {
        if (text.Peek() != '"') {
          quoted = false;
          continue;
        }
        text.Get();  // a doubled quote stands for one
      }
    } else if (c == '"' && Trimmed(field).empty()) {
      field.clear();
      quoted = true;
      continue;
    } else if (c == separator) {
      fields.push_back(Trimmed(field));
      field.clear();
      continue;
    } else if (c == '\n') {
      break;
    } else if (c == '\r' && (text.Peek() == '\n' || text.Peek() == kEnd)) {
      continue;
    }
    if (field.size() < kLongestField) {
      field.push_back(static_cast<char>(c));
    } else {
      tooLong = true;
    }
  }
  fields.push_back(Trimmed(field));
  if (tooLong && problem.empty()) problem = "a field longer than " + std::to_string(kLongestField) + " bytes";
  return true;
}

// The header row's raw text, up to its line end outside quotes.
std::string HeaderText(TextStream& text) {
  std::string raw;
  bool quoted = false;
  for (int c = text.Get(); c != kEnd && raw.size() <= kLongestField; c = text.Get()) {
    if (c == '"') quoted = !quoted;
    if (!quoted && c == '\n') break;
    raw.push_back(static_cast<char>(c));
  }
  return raw;
}

char SeparatorOf(const std::string& header) {
  bool quoted = false;
  for (const char c : header) {
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == ',' || c == ';' || c == '\t')) return c;
  }
  return ',';
}

}  // namespace

CsvReader::CsvReader(TextStream& text) : text_(text) {
  const std::string raw = HeaderText(text_);
  if (raw.size() > kLongestField) {
    headerProblem_ = "a header row longer than " + std::to_string(kLongestField) + " bytes (is it CSV? --format names the format)";
    return;
  }
  separator_ = SeparatorOf(raw);
  TextStream header(raw);
  std::string problem;
  if (!ReadRow(header, separator_, header_, problem)) header_.clear();
}

bool CsvReader::Next(AddressRecord& record) {
  std::vector<std::string> fields;
  for (;;) {
    const std::size_t line = text_.Line();
    std::string problem;
    if (!ReadRow(text_, separator_, fields, problem)) return false;
    if (fields.size() == 1 && fields[0].empty() && problem.empty()) continue;  // an empty line
    record = AddressRecord{};
    record.kind = RecordKind::Columns;
    record.line = line;
    record.names = &header_;
    fields.resize(header_.size());
    record.values = std::move(fields);
    record.problem = std::move(problem);
    return true;
  }
}

}  // namespace envelope::merge
