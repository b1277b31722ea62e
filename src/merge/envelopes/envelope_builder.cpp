#include "merge/envelopes/envelope_builder.hpp"

#include <cstdio>
#include <utility>

namespace envelope::merge {
namespace {

constexpr unsigned char kFirstPrintable = 0x20;

// The lines of a text holding line ends (CR LF, LF or CR), each trimmed of blanks.
void AppendSplit(const std::string& text, std::vector<std::string>& out) {
  std::string line;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const bool end = i == text.size() || text[i] == '\n' || text[i] == '\r';
    if (!end) {
      line.push_back(text[i]);
      continue;
    }
    if (i < text.size() && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    const auto first = line.find_first_not_of(" \t");
    if (first != std::string::npos) out.push_back(line.substr(first, line.find_last_not_of(" \t") - first + 1));
    line.clear();
  }
}

std::string Ordinal(std::size_t k) { return "line " + std::to_string(k); }

}  // namespace

EnvelopeBuilder::EnvelopeBuilder(std::vector<LineTemplate> templates, AddressChoice choice, bool transliterate,
                                 std::vector<codepage::SymbolSet> printerSets)
    : templates_(std::move(templates)), choice_(choice), encoder_(std::move(printerSets), transliterate) {}

EnvelopeBuilder::~EnvelopeBuilder() = default;

std::string EnvelopeBuilder::UseFields(const std::vector<std::string>& names, RecordKind kind) {
  indexes_.clear();
  recognised_.reset();
  std::string problem;
  for (std::size_t t = 0; t < templates_.size(); ++t) {
    std::vector<int>& index = indexes_.emplace_back();
    for (const std::string& field : templates_[t].FieldNames()) {
      index.push_back(FieldIndex(names, field));
      if (index.back() < 0 && problem.empty()) {
        std::string known;
        for (const std::string& name : names) known += (known.empty() ? "" : ", ") + name;
        problem = "--line " + std::to_string(t + 1) + ": no field \"" + field + "\" (the fields: " + known + ")";
      }
    }
  }
  if (templates_.empty() && kind != RecordKind::Paragraph) {
    recognised_ = std::make_unique<RecognisedFields>(names, choice_);
    if (!recognised_->KnowsAddress()) problem = "no column of an address is known (use --line)";
  }
  return problem;
}

std::vector<std::string> EnvelopeBuilder::LinesOf(const AddressRecord& record) const {
  std::vector<std::string> made;
  if (!templates_.empty()) {
    for (std::size_t t = 0; t < templates_.size(); ++t) made.push_back(templates_[t].Expand(record.values, indexes_[t]));
  } else if (recognised_ != nullptr) {
    made = recognised_->Lines(record);
  } else {
    made = record.values;
  }
  std::vector<std::string> lines;
  for (const std::string& m : made) AppendSplit(m, lines);
  return lines;
}

Envelope EnvelopeBuilder::Build(const AddressRecord& record) {
  Envelope e;
  const auto invalid = [&e](std::string problem) {
    e.state = Envelope::State::Invalid;
    e.problem = std::move(problem);
    return e;
  };
  if (!record.problem.empty()) return invalid(record.problem);
  const std::vector<std::string> lines = record.hasAddress ? LinesOf(record) : std::vector<std::string>{};
  if (!lines.empty()) e.name = lines.front();
  if (!record.hasAddress || lines.empty()) {
    if (e.name.empty() && record.kind == RecordKind::Card && !record.values.empty()) e.name = record.values.front();
    e.state = Envelope::State::NoAddress;
    return e;
  }
  if (lines.size() > static_cast<std::size_t>(kAddressLineCount))
    return invalid(std::to_string(lines.size()) + " lines, at most " + std::to_string(kAddressLineCount) +
                   " (the sixth: \"" + lines[kAddressLineCount] + "\")");
  for (std::size_t k = 0; k < lines.size(); ++k) {
    std::string problem;
    auto encoded = encoder_.Encode(lines[k], problem);
    if (!encoded) return invalid(Ordinal(k + 1) + ": " + problem);
    std::string* converted = &encoded->bytes;
    for (const char c : *converted) {
      if (static_cast<unsigned char>(c) >= kFirstPrintable) continue;
      char code[8];
      std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned char>(c));
      return invalid(Ordinal(k + 1) + ": a control character (" + code + ")");
    }
    if (converted->size() > kLongestLine)
      return invalid(Ordinal(k + 1) + ": " + std::to_string(converted->size()) + " characters, at most " +
                     std::to_string(kLongestLine));
    e.lines[k] = std::move(*converted);
    e.sets[k] = encoded->set;
  }
  return e;
}

}  // namespace envelope::merge
