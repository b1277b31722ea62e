#include "preview/preview_options.hpp"

#include <cctype>

#include "version.hpp"

namespace envelope::preview {
namespace {

bool EndsWithNoCase(const std::string& text, const std::string& suffix) {
  if (text.size() < suffix.size()) return false;
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[text.size() - suffix.size() + i])) != suffix[i]) return false;
  }
  return true;
}

// A whole decimal number in kMinDpi..kMaxDpi.
std::optional<int> ParseDpi(const std::string& text) {
  if (text.empty() || text.size() > 4) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 10 || value > 600) return std::nullopt;
  return value;
}

// A whole decimal number from 1 to 1000000000.
std::optional<long> ParseMaxPages(const std::string& text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 1000000000) return std::nullopt;
  return value;
}

struct Flag {
  const char* name;
  std::string (*apply)(Options& options, const std::string& value);  // the error, or ""
};

const Flag kFlags[] = {
    {"--media",
     [](Options& options, const std::string& value) -> std::string {
       const auto paper = pcl::PaperFromName(value);
       if (!paper) return "unknown media '" + value + "'";
       options.media = *paper;
       return {};
     }},
    {"--dpi",
     [](Options& options, const std::string& value) -> std::string {
       const auto dpi = ParseDpi(value);
       if (!dpi) return "--dpi takes a whole number from 10 to 600, not '" + value + "'";
       options.dpi = *dpi;
       return {};
     }},
    {"--max-pages",
     [](Options& options, const std::string& value) -> std::string {
       const auto pages = ParseMaxPages(value);
       if (!pages) return "--max-pages takes a whole number from 1 to 1000000000, not '" + value + "'";
       options.maxPages = *pages;
       return {};
     }},
};

}  // namespace

const char* UsageLine() {
  return "usage: envelope-preview [--media letter|a4|com10|monarch|dl|c5] [--dpi 10..600] [--max-pages N] JOB OUT.pdf|OUT.png|-";
}

std::string HelpText() {
  return "Usage: envelope-preview [options] JOB OUT\n"
         "Draws a PCL job as a LaserJet prints it: one PDF of every page, or one PNG per page.\n"
         "\n"
         "  JOB            the PCL job: a capture of envelope's printer (LPT1=file:PATH),\n"
         "                 any PCL file, or - for standard input\n"
         "  OUT            NAME.pdf, or NAME.png (then NAME-2.png, NAME-3.png, ...), or -:\n"
         "                 drawn in the terminal, or the PDF when standard output is none\n"
         "  --media NAME   the paper until the job selects one: letter (default), a4,\n"
         "                 com10, monarch, dl, c5\n"
         "  --dpi N        dots per inch of the PNG pictures, 10 to 600 (default 150)\n"
         "  --max-pages N  the most pages the job may print (default 1000)\n"
         "  --help, --version\n"
         "\n"
         "Files: JOB is only read; OUT is written only when the job prints a page.\n"
         "Environment: ENVELOPE_PREVIEW (symbols, sixel, kitty) forces how OUT - draws;\n"
         "TERM, COLORTERM and TMUX tell the terminal (fonts are found through fontconfig).\n"
         "Exit status: 0; 1 when JOB cannot be read or OUT written; 2 for bad arguments.\n"
         "\n"
         "See envelope-preview(1).\n";
}

std::string VersionText() { return std::string("envelope-preview ") + kVersion + "\n"; }

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
  Options options;
  std::vector<std::string> operands;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      operands.push_back(arg);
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
    const Flag* flag = nullptr;
    std::string value;
    for (const Flag& f : kFlags) {
      const std::string name = f.name;
      if (arg == name) {
        if (i + 1 == args.size()) return {std::nullopt, name + " needs a value"};
        flag = &f;
        value = args[++i];
      } else if (arg.rfind(name + "=", 0) == 0) {
        flag = &f;
        value = arg.substr(name.size() + 1);
      }
    }
    if (flag == nullptr) return {std::nullopt, "unknown option '" + arg + "'"};
    if (std::string error = flag->apply(options, value); !error.empty()) return {std::nullopt, error};
  }
  if (operands.size() > 2) return {std::nullopt, "too many arguments"};
  if (operands.size() != 2) return {std::nullopt, "a JOB and an OUT file are needed"};
  options.job = operands[0];
  options.out = operands[1];
  if (options.out == "-") {
    options.kind = OutputKind::Standard;
  } else if (EndsWithNoCase(options.out, ".pdf")) {
    options.kind = OutputKind::Pdf;
  } else if (EndsWithNoCase(options.out, ".png")) {
    options.kind = OutputKind::Png;
  } else {
    return {std::nullopt, "OUT must end in .pdf or .png, or be -"};
  }
  return {options, {}};
}

std::string PngPagePath(const std::string& out, std::size_t index) {
  if (index == 0) return out;
  const std::size_t dot = out.size() - 4;  // OUT ends in ".png"
  return out.substr(0, dot) + "-" + std::to_string(index + 1) + out.substr(dot);
}

}  // namespace envelope::preview
