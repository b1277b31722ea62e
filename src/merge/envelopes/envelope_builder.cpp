#include "merge/envelopes/envelope_builder.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace envelope::merge {
namespace {

constexpr unsigned char kFirstPrintable = 0x20;

// The option that helps with a problem of a line, by what the problem says (and does not say:
// no option helps where transliteration found no nearest form).
struct Hint {
  const char* says;
  const char* unless;
  const char* option;
};
constexpr Hint kHints[] = {
    {"symbol set the printer holds", "no nearest form", "--transliterate prints the nearest form where there is one"},
    {"that is not UTF-8", nullptr, "--encoding NAME reads the file in its encoding"},
};

// Adds the hints that help with `problems` to `hints`, each once.
void AddHints(const std::string& problems, std::vector<std::string>& hints) {
  for (const Hint& h : kHints) {
    if (h.unless != nullptr && problems.find(h.unless) != std::string::npos) continue;
    if (problems.find(h.says) != std::string::npos && std::find(hints.begin(), hints.end(), h.option) == hints.end())
      hints.emplace_back(h.option);
  }
}

// The length of the UTF-8 sequence its lead byte begins (1 for a byte that begins none).
std::size_t SequenceLength(unsigned char lead) {
  return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : 1;
}

constexpr std::size_t kProblemsOfALine = 10;  // the most characters named for one line

std::string Ordinal(std::size_t k) { return "line " + std::to_string(k); }

}  // namespace

EnvelopeBuilder::EnvelopeBuilder(std::vector<LineTemplate> templates, AddressChoice choice, bool transliterate,
                                 AddressRules rules, std::vector<codepage::SymbolSet> printerSets)
    : templates_(std::move(templates)),
      choice_(choice),
      rules_(std::move(rules)),
      encoder_(std::move(printerSets), transliterate) {}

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
    if (!recognised_->KnowsAddress())
      problem = "no column of an address is known (--line TEMPLATE names the lines; --format text reads it as paragraphs)";
  }
  return problem;
}

std::optional<std::vector<std::string>> EnvelopeBuilder::LinesOf(const AddressRecord& record,
                                                                  std::optional<AddressParts>& parts) const {
  std::vector<std::string> lines;
  if (recognised_ != nullptr) {
    parts = recognised_->Parts(record);
    if (!parts) return std::nullopt;
    return PostalLines(*parts, rules_);
  }
  const auto& made = record.values;
  if (!templates_.empty()) {
    for (std::size_t t = 0; t < templates_.size(); ++t) AppendSplit(templates_[t].Expand(made, indexes_[t]), lines);
  } else {
    for (const std::string& m : made) AppendSplit(m, lines);
  }
  return lines;
}

std::string EnvelopeBuilder::EveryProblemOf(const std::string& line, const std::string& first) {
  // Character by character, only once the whole line failed.
  std::vector<std::string> found;
  for (std::size_t at = 0; at < line.size() && found.size() < kProblemsOfALine;) {
    const std::size_t length = std::min(SequenceLength(static_cast<unsigned char>(line[at])), line.size() - at);
    std::string problem;
    if (!encoder_.Encode(line.substr(at, length), problem) && std::find(found.begin(), found.end(), problem) == found.end())
      found.push_back(problem);
    at += length;
  }
  if (found.empty()) return first;
  std::string all;
  for (const std::string& f : found) all += (all.empty() ? "" : ", ") + f;
  return all;
}

Envelope EnvelopeBuilder::Build(const AddressRecord& record) {
  Envelope e;
  const auto invalid = [&e](std::string problem) {
    e.state = Envelope::State::Invalid;
    e.problem = std::move(problem);
    return e;
  };
  if (record.kind == RecordKind::Card && !record.values.empty()) e.name = record.values.front();
  if (!record.problem.empty()) return invalid(record.problem);
  std::optional<AddressParts> parts;
  const auto made = record.hasAddress ? LinesOf(record, parts) : std::nullopt;
  const std::vector<std::string> lines = made ? *made : std::vector<std::string>{};
  if (!lines.empty()) e.name = lines.front();
  if (!record.hasAddress || lines.empty()) {
    if (e.name.empty() && record.kind == RecordKind::Card && !record.values.empty()) e.name = record.values.front();
    e.state = Envelope::State::NoAddress;
    return e;
  }
  if (lines.size() > static_cast<std::size_t>(kAddressLineCount)) {
    std::string problem = std::to_string(lines.size()) + " lines, at most " + std::to_string(kAddressLineCount) +
                          " (the sixth: \"" + lines[kAddressLineCount] + "\")";
    const std::string fits = parts ? RuleThatFits(*parts, rules_, kAddressLineCount) : std::string();
    if (!fits.empty()) problem += "; " + fits + " makes it fit";
    return invalid(problem);
  }
  // Every line is checked, so that one pass names all that is wrong with the record.
  std::string problems;
  const auto add = [&problems](std::size_t k, const std::string& problem) {
    problems += (problems.empty() ? "" : "; ") + Ordinal(k + 1) + ": " + problem;
  };
  for (std::size_t k = 0; k < lines.size(); ++k) {
    std::string problem;
    auto encoded = encoder_.Encode(lines[k], problem);
    if (!encoded) {
      add(k, EveryProblemOf(lines[k], problem));
      continue;
    }
    std::string* converted = &encoded->bytes;
    for (const char c : *converted) {
      if (static_cast<unsigned char>(c) >= kFirstPrintable) continue;
      char code[8];
      std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned char>(c));
      add(k, std::string("a control character (") + code + ")");
      break;
    }
    if (converted->size() > kLongestLine)
      add(k, std::to_string(converted->size()) + " characters, at most " + std::to_string(kLongestLine));
    e.lines[k] = std::move(*converted);
    e.sets[k] = encoded->set;
  }
  if (!problems.empty()) {
    std::vector<std::string> hints;
    AddHints(problems, hints);
    std::string options;
    for (const std::string& h : hints) options += (options.empty() ? " (" : "; ") + h;
    return invalid(problems + (options.empty() ? "" : options + ")"));
  }
  return e;
}

}  // namespace envelope::merge
