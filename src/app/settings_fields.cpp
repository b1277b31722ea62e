#include "app/settings_fields.hpp"

#include "app/number_conversion.hpp"
#include "services/failure.hpp"

namespace envelope {

namespace {

constexpr int kEnd = SettingsReader::kEndOfData;
constexpr int kNul = 0;
constexpr int kTab = 9;
constexpr int kLf = 10;
constexpr int kCr = 13;
constexpr int kBlank = 32;
constexpr int kQuote = 34;
constexpr int kComma = 44;

// The first character after any blanks; the data ending there is a failure.
int SkipBlanksToFieldStart(SettingsReader& reader) {
  int c = reader.Next();
  while (c == kBlank) c = reader.Next();
  if (c == kEnd) throw Failure(failure_kind::kSettingsFile, "missing");
  return c;
}

// After a CR, an LF directly following belongs to the same line end.
void ConsumeRestOfLineEnd(SettingsReader& reader) {
  if (reader.Next() != kLf) reader.PushBack();
}

// The separator after a closing quote or after a number ended by a blank: blanks, then a
// comma or a line end is consumed; anything else begins the next field.
void ConsumeSeparatorAfterBlanks(SettingsReader& reader) {
  int c = reader.Next();
  while (c == kBlank) c = reader.Next();
  if (c == kComma || c == kEnd) return;
  if (c == kCr) {
    ConsumeRestOfLineEnd(reader);
    return;
  }
  reader.PushBack();
}

Text ReadQuotedText(SettingsReader& reader) {
  Text text;
  for (int c = reader.Next(); c != kQuote && c != kEnd; c = reader.Next()) {
    if (c != kNul) text.push_back(static_cast<char>(c));
  }
  ConsumeSeparatorAfterBlanks(reader);
  return text;
}

// Collects an unquoted field beginning with `first`, up to a comma or a line end (both
// consumed) or the end of the data. LFs and a CR directly after them are dropped.
Text CollectUnquoted(SettingsReader& reader, int first) {
  Text text;
  bool afterLf = false;
  for (int c = first; c != kEnd && c != kComma; c = reader.Next()) {
    if (c == kCr && !afterLf) {
      ConsumeRestOfLineEnd(reader);
      break;
    }
    afterLf = c == kLf;
    if (c != kLf && c != kCr && c != kNul) text.push_back(static_cast<char>(c));
  }
  return text;
}

// Leading tabs and trailing blanks go; a text that then begins with a quote keeps only what
// stands between that quote and the next one (or the end).
Text TrimUnquoted(const Text& collected) {
  const std::size_t begin = collected.find_first_not_of(static_cast<char>(kTab));
  if (begin == Text::npos) return Text();
  const std::size_t last = collected.find_last_not_of(static_cast<char>(kBlank));
  if (last == Text::npos || last < begin) return Text();
  std::string_view text(collected.data() + begin, last + 1 - begin);
  if (text.front() == kQuote) {
    text.remove_prefix(1);
    text = text.substr(0, text.find(static_cast<char>(kQuote)));
  }
  return Text(text);
}

}  // namespace

Text ReadTextField(SettingsReader& reader) {
  const int first = SkipBlanksToFieldStart(reader);
  if (first == kQuote) return ReadQuotedText(reader);
  return TrimUnquoted(CollectUnquoted(reader, first));
}

float ReadNumberField(SettingsReader& reader) {
  std::string text;
  bool afterLf = false;
  for (int c = SkipBlanksToFieldStart(reader); c != kEnd && c != kComma; c = reader.Next()) {
    if (c == kBlank) {
      ConsumeSeparatorAfterBlanks(reader);
      break;
    }
    if (c == kCr && !afterLf) {
      ConsumeRestOfLineEnd(reader);
      break;
    }
    afterLf = c == kLf;
    if (c != kCr && c != kNul) text.push_back(static_cast<char>(c));
  }
  return ConvertNumberField(text);
}

}  // namespace envelope
