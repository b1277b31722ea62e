// The command line of envelope-preview: [--media NAME] [--dpi N] JOB OUT (OUT "-": standard output).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pcl/page.hpp"

namespace envelope::preview {

inline constexpr int kDefaultDpi = 150;

// Standard: OUT "-", the pages drawn in the terminal, or the PDF when standard output is none.
enum class OutputKind { Pdf, Png, Standard };

struct Options {
  pcl::Paper media = pcl::Paper::Letter;
  int dpi = kDefaultDpi;
  std::string job;  // "-": standard input
  std::string out;
  OutputKind kind = OutputKind::Pdf;
  bool help = false;
};

struct ParsedOptions {
  std::optional<Options> options;
  std::string error;  // why there are none
};

ParsedOptions ParseOptions(const std::vector<std::string>& args);

const char* UsageLine();

// The file of page `index` (0-based) for a PNG output: OUT for the first, then OUT with "-2",
// "-3" ... before its extension.
std::string PngPagePath(const std::string& out, std::size_t index);

}  // namespace envelope::preview
