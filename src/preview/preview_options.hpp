// The command line of envelope-preview: [--media NAME] [--dpi N] JOB OUT (OUT "-": standard output).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pcl/page.hpp"
#include "services/long_options.hpp"

namespace envelope::preview {

inline constexpr int kDefaultDpi = 150;
inline constexpr long kDefaultMaxPages = 1000;

// Standard: OUT "-", the pages drawn in the terminal, or the PDF when standard output is none.
enum class OutputKind { Pdf, Png, Standard };

struct Options {
  pcl::Paper media = pcl::Paper::Letter;
  int dpi = kDefaultDpi;
  std::string job;  // "-": standard input
  std::string out;
  OutputKind kind = OutputKind::Pdf;
  long maxPages = kDefaultMaxPages;  // a job that prints more is refused
  bool help = false;
  bool version = false;
};

using ParsedOptions = ParsedCommandLine<Options>;

ParsedOptions ParseOptions(const std::vector<std::string>& args);

const char* UsageLine();
// What --help and --version print.
std::string HelpText();
std::string VersionText();

// The file of page `index` (0-based) for a PNG output: OUT for the first, then OUT with "-2",
// "-3" ... before its extension.
std::string PngPagePath(const std::string& out, std::size_t index);

}  // namespace envelope::preview
