#include "merge/input/input_records.hpp"

#include <cctype>
#include <vector>

#include "merge/input/csv_reader.hpp"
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

}  // namespace

InputFormat DetectFormat(const std::string& name, std::string_view start) {
  if (LooksLikeVcard(start)) return InputFormat::Vcard;
  for (const Extension& e : kExtensions) {
    if (EndsWithNoCase(name, e.suffix)) return e.format;
  }
  return LooksLikeCsv(start) ? InputFormat::Csv : InputFormat::Paragraphs;
}

InputRecords::InputRecords(InputFile& file, const std::string& encoding, AddressChoice choice) {
  {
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
