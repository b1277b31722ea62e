#include "merge/command_line/merge_options.hpp"

#include <cctype>
#include <limits>
#include <utility>

#include "platform/decimal_number.hpp"
#include "services/long_options.hpp"

namespace envelope::merge {
namespace {

// A record number, from 1.
std::optional<std::size_t> Number(std::string_view text) {
  return platform::ParseDecimal<std::size_t>(text, 1, std::numeric_limits<std::size_t>::max());
}

// "4096", "512K", "64M", "2G": bytes, at least one.
std::optional<std::uint64_t> ByteCount(std::string_view text) {
  struct Unit {
    char letter;
    int shift;
  };
  constexpr Unit kUnits[] = {{'K', 10}, {'M', 20}, {'G', 30}};
  int shift = 0;
  for (const Unit& u : kUnits) {
    if (!text.empty() && std::toupper(static_cast<unsigned char>(text.back())) == u.letter) {
      shift = u.shift;
      text.remove_suffix(1);
    }
  }
  const auto number = Number(text);
  if (!number || *number > (std::numeric_limits<std::uint64_t>::max() >> shift)) return std::nullopt;
  return static_cast<std::uint64_t>(*number) << shift;
}

const LongOption<Options> kFlags[] = {
    {"--line", true,
     [](Options& o, const std::string& value) -> std::string {
       if (o.templates.size() == kMostTemplates) return "--line is given at most 5 times, one per envelope line";
       std::string error;
       auto parsed = LineTemplate::Parse(value, error);
       if (!parsed) return "--line '" + value + "': " + error;
       o.templates.push_back(std::move(*parsed));
       return {};
     }},
    {"--encoding", true,
     [](Options& o, const std::string& value) -> std::string {
       o.encoding = value;
       return value.empty() ? "--encoding needs a name" : "";
     }},
    {"--transliterate", false, [](Options& o, const std::string&) -> std::string { o.transliterate = true; return {}; }},
    {"--symbol-sets", true,
     [](Options& o, const std::string& value) -> std::string {
       std::string problem;
       auto sets = codepage::ParseSymbolSetList(value, problem);
       if (!sets) return "--symbol-sets: " + problem;
       o.symbolSets = std::move(*sets);
       return {};
     }},
    {"--from", true,
     [](Options& o, const std::string& value) -> std::string {
       o.from = value;
       return value.empty() ? "--from needs a file" : "";
     }},
    {"--adr", true,
     [](Options& o, const std::string& value) -> std::string {
       if (value == "home") o.address = AddressChoice::Home;
       else if (value == "work") o.address = AddressChoice::Work;
       else if (value == "other") o.address = AddressChoice::Other;
       else return "--adr takes home, work or other, not '" + value + "'";
       return {};
     }},
    {"--format", true,
     [](Options& o, const std::string& value) -> std::string {
       if (value == "csv") o.format = InputFormat::Csv;
       else if (value == "vcard") o.format = InputFormat::Vcard;
       else if (value == "text") o.format = InputFormat::Paragraphs;
       else return "--format takes csv, vcard or text, not '" + value + "'";
       return {};
     }},
    {"--join-extended", false, [](Options& o, const std::string&) -> std::string { o.rules.joinExtended = true; return {}; }},
    {"--join-streets", false, [](Options& o, const std::string&) -> std::string { o.rules.joinStreets = true; return {}; }},
    {"--home-country", true,
     [](Options& o, const std::string& value) -> std::string {
       std::string code = CountryCode(value);
       if (code.empty() && value.size() == 2 && std::isalpha(static_cast<unsigned char>(value[0])) &&
           std::isalpha(static_cast<unsigned char>(value[1]))) {
         code = {static_cast<char>(std::toupper(static_cast<unsigned char>(value[0]))),
                 static_cast<char>(std::toupper(static_cast<unsigned char>(value[1])))};
       }
       if (code.empty()) return "--home-country takes a country code such as US or DE, not '" + value + "'";
       o.rules.homeCountry = code;
       return {};
     }},
    {"--input-limit", true,
     [](Options& o, const std::string& value) -> std::string {
       const auto limit = ByteCount(value);
       if (!limit) return "--input-limit takes a size such as 512M or 2G, not '" + value + "'";
       o.inputLimit = *limit;
       return {};
     }},
    {"--skip-bad", false, [](Options& o, const std::string&) -> std::string { o.skipBad = true; return {}; }},
    {"--journal", true,
     [](Options& o, const std::string& value) -> std::string {
       o.journal = value;
       return value.empty() ? "--journal needs a file" : "";
     }},
    {"--restart", false, [](Options& o, const std::string&) -> std::string { o.restart = true; return {}; }},
    {"--only", true,
     [](Options& o, const std::string& value) -> std::string {
       auto selection = RecordSelection::Parse(value);
       if (!selection) return "--only takes record numbers and ranges such as 3,7-9, not '" + value + "'";
       if (o.reprint) return "--reprint chooses the records itself: not with --only";
       o.only = std::move(*selection);
       return {};
     }},
    {"--reprint", true,
     [](Options& o, const std::string& value) -> std::string {
       auto selection = RecordSelection::Parse(value);
       if (!selection) return "--reprint takes record numbers and ranges such as 3,7-9, not '" + value + "'";
       if (!o.only.All() && !o.reprint) return "--reprint chooses the records itself: not with --only";
       o.only = std::move(*selection);
       o.reprint = true;
       return {};
     }},
    {"--pause", false, [](Options& o, const std::string&) -> std::string { o.pause = true; return {}; }},
    {"--full-queue-wait", true,
     [](Options& o, const std::string& value) -> std::string {
       const auto seconds = platform::ParseDecimal<std::int64_t>(value, 0, 1'000'000'000);
       if (!seconds) return "--full-queue-wait takes a number of seconds, not '" + value + "'";
       o.fullQueueWait = std::chrono::seconds(*seconds);
       return {};
     }},
    {"--preview", true,
     [](Options& o, const std::string& value) -> std::string {
       o.preview = value;
       return value.empty() ? "--preview needs a file" : "";
     }},
    {"--media", true,
     [](Options& o, const std::string& value) -> std::string {
       const auto paper = pcl::PaperFromName(value);
       if (!paper) return "unknown media '" + value + "'";
       o.media = *paper;
       return {};
     }},
    {"--dry-run", false, [](Options& o, const std::string&) -> std::string { o.dryRun = true; return {}; }},
    {"--printers", false, [](Options& o, const std::string&) -> std::string { o.printers = true; return {}; }},
};

}  // namespace

std::optional<RecordSelection> RecordSelection::Parse(const std::string& text) {
  RecordSelection selection;
  std::string_view rest = text;
  while (!rest.empty()) {
    const auto comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    if (comma != std::string_view::npos && rest.empty()) return std::nullopt;
    const auto dash = item.find('-');
    const auto first = Number(item.substr(0, dash));
    const auto last = dash == std::string_view::npos ? first : Number(item.substr(dash + 1));
    if (!first || !last || *last < *first) return std::nullopt;
    selection.ranges_.emplace_back(*first, *last);
  }
  if (selection.ranges_.empty()) return std::nullopt;
  return selection;
}

bool RecordSelection::Contains(std::size_t record) const {
  if (ranges_.empty()) return true;
  for (const auto& [first, last] : ranges_) {
    if (record >= first && record <= last) return true;
  }
  return false;
}

const char* UsageLine() { return "Usage: envelope-merge [options] FILE..."; }

std::string HelpText() {
  return std::string(UsageLine()) +
         "\n"
         "Prints one envelope per address of CSV, vCard or paragraph files, as envelope does.\n"
         "  --line TEMPLATE     an envelope line, such as '{First Name} {Last Name}' (up to 5)\n"
         "  --encoding NAME     the files' encoding (default: UTF-8, or UTF-16 by its zero bytes)\n"
         "  --transliterate     where no symbol set holds a line, put the nearest form of what\n"
         "                      is missing (\"EUR\" for the euro sign), never a question mark\n"
         "  --symbol-sets LIST  the symbol sets the printer holds besides PC-8, such as 2N,5N;\n"
         "                      \"\" for none (default: all of 12U 0N 19U 2N 17U 9E 5N 9T 5T 9N\n"
         "                      4N 19L 12N 10N 9R)\n"
         "  --from FILE         a sender's address (up to 5 lines) in the upper left\n"
         "  --adr KIND          home, work or other: which vCard address, which CSV columns\n"
         "  --format NAME       csv, vcard or text: read the files so (default: by content)\n"
         "  --join-extended     the extended address (flat, suite) on the street line\n"
         "  --join-streets      the street lines on one line\n"
         "  --home-country CODE no country line on mail to this country (US, DE, ...)\n"
         "  --skip-bad          print the good records, list the others at the end (status 1)\n"
         "  --input-limit SIZE  most kept of a pipe or device (default 256M)\n"
         "  --journal FILE      where printed envelopes are recorded; --restart forgets them\n"
         "  --only LIST         only these records, such as 3,7-9, even if they may have printed\n"
         "  --reprint LIST      these again, though printed before (a jammed envelope)\n"
         "  --pause             ask before each envelope, for printers fed one at a time\n"
         "  --full-queue-wait S a full print queue waited for at most S seconds an envelope\n"
         "                      (default: as long as the scheduler answers)\n"
         "  --preview OUT.pdf   draw what the same command would print (--media NAME)\n"
         "  --dry-run           list the lines of what the same command would print\n"
         "  --printers          list the LPT1 values that print here, print nothing\n"
         "  --help, --version\n"
         "Settings from ENV.DAT in the current directory; the printer from LPT1, as for envelope.\n"
         "Run again, the same command writes a file (file:, pdf:) whole, every envelope once, and\n"
         "gives a printer only the envelopes it did not take. One that may have printed (the run\n"
         "ended as the printer took it) is told and left out: --only N prints it again.\n"
         "See envelope-merge(1).\n";
}

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
  Options options;
  CommandLineRead read = ReadLongOptions(args, kFlags, options, [](const std::string&, const std::string& name) {
    return "unknown option " + name;
  });
  if (!read.error.empty()) return {std::nullopt, read.error};
  options.help = read.help;
  options.version = read.version;
  if (read.help || read.version || options.printers) return {options, {}};
  options.files = std::move(read.operands);
  if (options.files.empty()) return {std::nullopt, "no FILE given"};
  const int modes = (options.dryRun ? 1 : 0) + (options.preview.empty() ? 0 : 1);
  if (modes > 1) return {std::nullopt, "--preview and --dry-run do not go together"};
  if (options.pause && modes > 0) return {std::nullopt, "--pause is for printing, not with --preview or --dry-run"};
  return {options, {}};
}

}  // namespace envelope::merge
