#include "merge/input/input_records.hpp"

#include <array>
#include <cctype>
#include <vector>

#include "merge/input/csv_reader.hpp"
#include "merge/input/input_error.hpp"
#include "merge/input/paragraph_reader.hpp"

namespace envelope::merge {
namespace {

constexpr std::size_t kLookedAt = 1 << 14;  // bytes of the start that decide the format
constexpr int kLinesLookedAt = 3;

struct Extension {
  const char* suffix;
  InputFormat format;
};

constexpr Extension kExtensions[] = {
    {".vcf", InputFormat::Vcard},
    {".vcard", InputFormat::Vcard},
    {".csv", InputFormat::Csv},
    {".tsv", InputFormat::Csv},
    {".txt", InputFormat::Paragraphs},
};

bool EndsWithNoCase(const std::string& text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[text.size() - suffix.size() + i])) != suffix[i]) return false;
  }
  return true;
}

// Whether the first lines (up to a blank one) each hold a comma, semicolon or tab.
bool LooksLikeCsv(std::string_view start) {
  int lines = 0;
  while (!start.empty() && lines < kLinesLookedAt) {
    const auto end = start.find('\n');
    const std::string_view line = start.substr(0, end);
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) break;
    if (line.find_first_of(",;\t") == std::string_view::npos) return false;
    ++lines;
    if (end == std::string_view::npos) break;
    start.remove_prefix(end + 1);
  }
  return lines >= 2 || (lines == 1 && start.find('\n') == std::string_view::npos);
}

// The separators outside quotes of each of the first rows (a quoted field may hold line ends).
std::vector<std::array<int, 3>> SeparatorCounts(std::string_view start, std::size_t rows) {
  constexpr char kSeparators[] = {'\t', ';', ','};
  std::vector<std::array<int, 3>> counts;
  std::array<int, 3> row{};
  bool quoted = false;
  bool any = false;
  for (const char c : start) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n') {
      if (any) counts.push_back(row);
      if (counts.size() == rows) return counts;
      row = {};
      any = false;
      continue;
    }
    if (c != '\r') any = true;
    for (std::size_t k = 0; k < 3; ++k) row[k] += c == kSeparators[k] ? 1 : 0;
  }
  return counts;  // a row cut by the end of the start is not counted
}

// Whether the first rows hold the same number of one separator: at least one tab, or at
// least two commas or semicolons (three columns), so that an address written with a comma on
// each line stays a paragraph.
bool CsvByContent(std::string_view start) {
  constexpr int kLeast[] = {1, 2, 2};
  const auto counts = SeparatorCounts(start, static_cast<std::size_t>(kLinesLookedAt));
  if (counts.size() < 2) return false;
  for (std::size_t k = 0; k < 3; ++k) {
    bool same = counts[0][k] >= kLeast[k];
    for (const auto& row : counts) same = same && row[k] == counts[0][k];
    if (same) return true;
  }
  return false;
}

}  // namespace

InputFormat DetectFormat(const std::string& name, std::string_view start) {
  if (LooksLikeVcard(start)) return InputFormat::Vcard;
  if (CsvByContent(start)) return InputFormat::Csv;
  for (const Extension& e : kExtensions) {
    if (EndsWithNoCase(name, e.suffix)) return e.format;
  }
  return LooksLikeCsv(start) ? InputFormat::Csv : InputFormat::Paragraphs;
}

InputRecords::InputRecords(InputFile& file, const std::string& encoding, AddressChoice choice,
                           std::optional<InputFormat> format) {
  if (format) {
    format_ = *format;
  } else {
    InputDecoder peek(file, encoding);
    std::vector<char> start(kLookedAt);
    std::size_t got = 0;
    while (got < start.size()) {
      const std::size_t n = peek.Read(start.data() + got, start.size() - got);
      if (n == 0) break;
      got += n;
    }
    format_ = DetectFormat(file.Name(), std::string_view(start.data(), got));
  }
  decoder_ = std::make_unique<InputDecoder>(file, encoding);
  text_ = std::make_unique<TextStream>([this](char* buffer, std::size_t size) { return decoder_->Read(buffer, size); });
  switch (format_) {
    case InputFormat::Csv: {
      auto csv = std::make_unique<CsvReader>(*text_);
      if (!csv->HeaderProblem().empty()) throw InputError(file.Name() + ": " + csv->HeaderProblem());
      names_ = &csv->Header();
      reader_ = std::move(csv);
      break;
    }
    case InputFormat::Vcard:
      reader_ = std::make_unique<VcardReader>(*text_, choice);
      names_ = &CardFieldNames();
      break;
    case InputFormat::Paragraphs:
      reader_ = std::make_unique<ParagraphReader>(*text_);
      names_ = &ParagraphFieldNames();
      break;
  }
}

InputRecords::~InputRecords() = default;

RecordKind InputRecords::Kind() const {
  switch (format_) {
    case InputFormat::Csv: return RecordKind::Columns;
    case InputFormat::Vcard: return RecordKind::Card;
    case InputFormat::Paragraphs: break;
  }
  return RecordKind::Paragraph;
}

}  // namespace envelope::merge
