#include "merge/merge_options.hpp"

#include <charconv>

namespace envelope::merge {
namespace {

std::optional<std::size_t> Number(std::string_view text) {
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value == 0) return std::nullopt;
  return value;
}

struct Flag {
  const char* name;
  bool takesValue;
  std::string (*apply)(Options& options, const std::string& value);  // the error, or ""
};

const Flag kFlags[] = {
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
    {"--adr", true,
     [](Options& o, const std::string& value) -> std::string {
       if (value == "home") o.address = AddressChoice::Home;
       else if (value == "work") o.address = AddressChoice::Work;
       else return "--adr takes home or work, not '" + value + "'";
       return {};
     }},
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
         "  --encoding NAME     the files' encoding (default: UTF-8, or UTF-16 by its mark)\n"
         "  --transliterate     replace characters code page 437 lacks by their nearest form\n"
         "  --adr home|work     which vCard address, which group of CSV address columns\n"
         "  --journal FILE      where printed envelopes are recorded; --restart forgets them\n"
         "  --only LIST         only these records, such as 3,7-9 (and those that may have printed)\n"
         "  --reprint LIST      these records again, though printed before (a jammed envelope)\n"
         "  --pause             ask before each envelope, for printers fed one at a time\n"
         "  --preview OUT.pdf   draw the envelopes into a PDF (--media NAME), print nothing\n"
         "  --dry-run           list the envelopes' lines, print nothing\n"
         "  --help, --version\n"
         "Settings from ENV.DAT in the current directory; the printer from LPT1, as for envelope.\n"
         "See envelope-merge(1).\n";
}

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
  Options options;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      options.files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      return {options, {}};
    }
    if (arg == "--version") {
      options.version = true;
      return {options, {}};
    }
    const auto equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const Flag* flag = nullptr;
    for (const Flag& f : kFlags) {
      if (name == f.name) flag = &f;
    }
    if (flag == nullptr) return {std::nullopt, "unknown option " + name};
    std::string value;
    if (equals != std::string::npos) {
      if (!flag->takesValue) return {std::nullopt, name + " takes no value"};
      value = arg.substr(equals + 1);
    } else if (flag->takesValue) {
      if (i + 1 == args.size()) return {std::nullopt, name + " needs a value"};
      value = args[++i];
    }
    if (std::string error = flag->apply(options, value); !error.empty()) return {std::nullopt, error};
  }
  if (options.files.empty()) return {std::nullopt, "no FILE given"};
  const int modes = (options.dryRun ? 1 : 0) + (options.preview.empty() ? 0 : 1);
  if (modes > 1) return {std::nullopt, "--preview and --dry-run do not go together"};
  if (options.pause && modes > 0) return {std::nullopt, "--pause is for printing, not with --preview or --dry-run"};
  return {options, {}};
}

}  // namespace envelope::merge
