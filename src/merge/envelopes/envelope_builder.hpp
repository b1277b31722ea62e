// From a record to the five lines of its envelope, as the program's address entry would hold
// them: lines made by the --line templates (or the recognised fields, or a paragraph's own
// lines), split at the line ends a field holds, empty ones left out, each converted to the
// printer's bytes (code page 437, or another symbol set the printer holds: codepage/line_encoder)
// and checked: at most five lines (else the rule that would make it fit is named), each at most
// 255 characters, no control character. Every line is checked, and each problem names
// the option that helps with it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "codepage/line_encoder.hpp"
#include "job/address_lines.hpp"
#include "merge/input/address_record.hpp"
#include "merge/envelopes/line_template.hpp"
#include "merge/envelopes/postal_address.hpp"
#include "merge/envelopes/recognised_fields.hpp"

namespace envelope::merge {

inline constexpr std::size_t kLongestLine = 255;

struct Envelope {
  enum class State { Ready, NoAddress, Invalid } state = State::Ready;
  AddressLines lines;  // the printer's bytes; the empty lines follow the used ones
  std::array<codepage::SymbolSet, kAddressLineCount> sets{};  // each line's set
  std::string name;    // its first line in UTF-8, for messages
  std::string problem; // for Invalid
};

class EnvelopeBuilder {
 public:
  // `rules`: how the recognised fields' addresses are put into lines (postal_address.hpp).
  // `printerSets`: the symbol sets the printer holds besides PC-8.
  EnvelopeBuilder(std::vector<LineTemplate> templates, AddressChoice choice, bool transliterate,
                  AddressRules rules = {}, std::vector<codepage::SymbolSet> printerSets = codepage::EverySymbolSet());
  ~EnvelopeBuilder();

  // The field names of the input that comes next; what is wrong with the templates for them
  // (a field it does not have), empty when nothing is.
  std::string UseFields(const std::vector<std::string>& names, RecordKind kind);
  Envelope Build(const AddressRecord& record);

 private:
  // The lines, with `parts` set for the recognised fields; nothing when there is no address.
  std::optional<std::vector<std::string>> LinesOf(const AddressRecord& record, std::optional<AddressParts>& parts) const;

  // Every character of `line` that cannot be converted (the first kProblemsOfALine); `first`
  // when none alone fails.
  std::string EveryProblemOf(const std::string& line, const std::string& first);

  std::vector<LineTemplate> templates_;
  AddressChoice choice_;
  AddressRules rules_;
  codepage::LineEncoder encoder_;
  std::vector<std::vector<int>> indexes_;  // per template, per placeholder
  std::unique_ptr<RecognisedFields> recognised_;
};

}  // namespace envelope::merge
