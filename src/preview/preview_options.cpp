#include "preview/preview_options.hpp"

#include <cctype>

#include "platform/decimal_number.hpp"
#include "services/long_options.hpp"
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

// Whole decimal numbers in their ranges.
std::optional<int> ParseDpi(const std::string& text) { return platform::ParseDecimal(std::string_view(text), 10, 600); }
std::optional<long> ParseMaxPages(const std::string& text) {
  return platform::ParseDecimal(std::string_view(text), 1L, 1000000000L);
}

const LongOption<Options> kFlags[] = {
    {"--media", true,
     [](Options& options, const std::string& value) -> std::string {
       const auto paper = pcl::PaperFromName(value);
       if (!paper) return "unknown media '" + value + "'";
       options.media = *paper;
       return {};
     }},
    {"--dpi", true,
     [](Options& options, const std::string& value) -> std::string {
       const auto dpi = ParseDpi(value);
       if (!dpi) return "--dpi takes a whole number from 10 to 600, not '" + value + "'";
       options.dpi = *dpi;
       return {};
     }},
    {"--max-pages", true,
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
  const CommandLineRead read = ReadLongOptions(args, kFlags, options, [](const std::string& arg, const std::string&) {
    return "unknown option '" + arg + "'";
  });
  if (!read.error.empty()) return {std::nullopt, read.error};
  options.help = read.help;
  options.version = read.version;
  if (read.help || read.version) return {options, {}};
  const std::vector<std::string>& operands = read.operands;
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
