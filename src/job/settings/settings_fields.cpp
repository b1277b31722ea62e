#include "job/settings/settings_fields.hpp"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "services/number_conversion.hpp"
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
  if (c == kEnd) throw Failure(FailureKind::SettingsFile, "missing");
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

// Which bytes end a run of plain field bytes (see SettingsReader::TakeRun).
constexpr SettingsReader::RunStops StopsAt(std::initializer_list<int> stops) {
  SettingsReader::RunStops table{};
  for (const int c : stops) table[static_cast<unsigned char>(c)] = true;
  return table;
}
constexpr SettingsReader::RunStops kQuotedStops = StopsAt({kQuote, kNul});
constexpr SettingsReader::RunStops kUnquotedStops = StopsAt({kComma, kCr, kLf, kNul, kTab, kBlank, kQuote});

// A text field as it is kept: its first kTextFieldKept bytes and its length.
class KeptText {
 public:
  void Add(std::string_view bytes) {
    length_ += bytes.size();
    if (kept_.size() < kTextFieldKept) kept_.append(bytes.substr(0, kTextFieldKept - kept_.size()));
  }
  void Add(char c) { Add(std::string_view(&c, 1)); }
  void AddBlanks(std::size_t n) {
    length_ += n;
    kept_.append(std::min(n, kTextFieldKept - std::min(kTextFieldKept, kept_.size())), static_cast<char>(kBlank));
  }
  Text Take(std::size_t& length) {
    length = length_;
    return std::move(kept_);
  }

 private:
  Text kept_;
  std::size_t length_ = 0;
};

Text ReadQuotedText(SettingsReader& reader, std::size_t& length) {
  KeptText text;
  for (int c = reader.Next(); c != kQuote && c != kEnd; c = reader.Next()) {
    if (c != kNul) text.Add(static_cast<char>(c));
    for (auto run = reader.TakeRun(kQuotedStops); !run.empty(); run = reader.TakeRun(kQuotedStops)) text.Add(run);
  }
  ConsumeSeparatorAfterBlanks(reader);
  return text.Take(length);
}

// An unquoted field's text as it is collected: leading tabs and trailing blanks go; a text that
// then begins with a quote keeps only what stands between that quote and the next one (or the
// end). Blanks are held back as a count until something other than a blank follows them.
class UnquotedText {
 public:
  void Add(char c) {
    switch (state_) {
      case State::LeadingTabs:
        if (c == kTab) return;
        if (c == kQuote) {
          state_ = State::Quoted;
          return;
        }
        state_ = State::Plain;
        [[fallthrough]];
      case State::Plain:
        if (c == kBlank) {
          ++blanks_;
          return;
        }
        break;
      case State::Quoted:
        if (c == kBlank) {
          ++blanks_;
          return;
        }
        if (c == kQuote) {
          text_.AddBlanks(std::exchange(blanks_, 0));
          state_ = State::Done;
          return;
        }
        break;
      case State::Done:
        return;
    }
    text_.AddBlanks(std::exchange(blanks_, 0));
    text_.Add(c);
  }
  // Bytes without tabs, blanks and quotes.
  void AddPlain(std::string_view run) {
    if (state_ == State::Done) return;
    if (state_ == State::LeadingTabs) state_ = State::Plain;
    text_.AddBlanks(std::exchange(blanks_, 0));
    text_.Add(run);
  }
  Text Take(std::size_t& length) { return text_.Take(length); }  // trailing blanks dropped

 private:
  enum class State { LeadingTabs, Plain, Quoted, Done };
  State state_ = State::LeadingTabs;
  std::size_t blanks_ = 0;
  KeptText text_;
};

// Collects an unquoted field beginning with `first`, up to a comma or a line end (both
// consumed) or the end of the data. LFs and a CR directly after them are dropped.
Text CollectUnquoted(SettingsReader& reader, int first, std::size_t& length) {
  UnquotedText text;
  bool afterLf = false;
  for (int c = first; c != kEnd && c != kComma; c = reader.Next()) {
    if (c == kCr && !afterLf) {
      ConsumeRestOfLineEnd(reader);
      break;
    }
    afterLf = c == kLf;
    if (c != kLf && c != kCr && c != kNul) text.Add(static_cast<char>(c));
    for (auto run = reader.TakeRun(kUnquotedStops); !run.empty(); run = reader.TakeRun(kUnquotedStops)) {
      text.AddPlain(run);
      afterLf = false;
    }
  }
  return text.Take(length);
}

}  // namespace

Text ReadTextField(SettingsReader& reader, std::size_t& length) {
  const int first = SkipBlanksToFieldStart(reader);
  if (first == kQuote) return ReadQuotedText(reader, length);
  return CollectUnquoted(reader, first, length);
}

Text ReadTextField(SettingsReader& reader) {
  std::size_t length = 0;
  return ReadTextField(reader, length);
}

namespace {

// A number field's text, character by character: up to a comma, a line end or a blank (the
// separator consumed), or the end of the data. A CR directly after an LF and NULs are dropped.
class NumberFieldText final : public NumberSource {
 public:
  NumberFieldText(SettingsReader& reader, int first) : reader_(reader), first_(first) {}

  int Next() override {
    while (!ended_) {
      const int c = first_ != kEnd ? std::exchange(first_, kEnd) : reader_.Next();
      if (c == kEnd || c == kComma) break;
      if (c == kBlank) {
        ConsumeSeparatorAfterBlanks(reader_);
        break;
      }
      if (c == kCr && !afterLf_) {
        ConsumeRestOfLineEnd(reader_);
        break;
      }
      afterLf_ = c == kLf;
      if (c != kCr && c != kNul) return c;
    }
    ended_ = true;
    return kEnd;
  }
  // Whatever of the field the conversion did not need.
  void SkipRest() {
    while (Next() != kEnd) {
    }
  }

 private:
  SettingsReader& reader_;
  int first_;
  bool afterLf_ = false;
  bool ended_ = false;
};

}  // namespace

float ReadNumberField(SettingsReader& reader) {
  NumberFieldText text(reader, SkipBlanksToFieldStart(reader));
  const float value = ConvertNumberField(text);
  text.SkipRest();
  return value;
}

}  // namespace envelope
