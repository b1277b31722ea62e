// The command line of envelope-merge: [options] FILE... ("-" is standard input).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "codepage/line_encoder.hpp"
#include "merge/input/input_file.hpp"
#include "merge/input/input_format.hpp"
#include "merge/envelopes/line_template.hpp"
#include "merge/envelopes/postal_address.hpp"
#include "merge/input/vcard_reader.hpp"
#include "pcl/page.hpp"
#include "services/long_options.hpp"

namespace envelope::merge {

inline constexpr std::size_t kMostTemplates = 5;

// Record numbers given with --only ("3,7-9"): closed ranges from 1.
class RecordSelection {
 public:
  static std::optional<RecordSelection> Parse(const std::string& text);
  bool Contains(std::size_t record) const;
  bool All() const { return ranges_.empty(); }

 private:
  std::vector<std::pair<std::size_t, std::size_t>> ranges_;
};

struct Options {
  std::vector<std::string> files;
  std::vector<LineTemplate> templates;
  std::string encoding;
  bool transliterate = false;
  std::vector<codepage::SymbolSet> symbolSets = codepage::EverySymbolSet();  // the printer's, beside PC-8
  std::string from;  // the file of the sender's address; empty: none
  AddressChoice address = AddressChoice::Preferred;
  AddressRules rules;                      // --join-extended, --join-streets, --home-country
  std::optional<InputFormat> format;       // --format; none: by the content
  std::uint64_t inputLimit = kDefaultCopyLimit;  // --input-limit
  bool skipBad = false;                    // --skip-bad: print the good records, list the others
  std::string journal;  // empty: the default place
  bool restart = false;
  RecordSelection only;
  bool reprint = false;  // --reprint: the records of `only` print again even if printed before
  bool pause = false;
  // --full-queue-wait: the most an envelope waits for a print queue that takes no more jobs for
  // now; none: as long as the scheduler answers.
  std::optional<std::chrono::seconds> fullQueueWait;
  std::string preview;  // empty: print
  pcl::Paper media = pcl::Paper::Letter;
  bool dryRun = false;
  bool help = false;
  bool version = false;
  bool printers = false;  // --printers: list the LPT1 values that print here, nothing else
};

using ParsedOptions = ParsedCommandLine<Options>;

ParsedOptions ParseOptions(const std::vector<std::string>& args);

// The --help text (ends in a line end).
std::string HelpText();
const char* UsageLine();

}  // namespace envelope::merge
