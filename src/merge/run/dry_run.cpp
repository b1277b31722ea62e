#include "merge/run/dry_run.hpp"

#include <cstdio>
#include <cstdlib>

#include "codepage/cp437.hpp"
#include "merge/command_line/messages.hpp"
#include "merge/run/next_run_view.hpp"

namespace envelope::merge {
namespace {

std::string Utf8OfCp437(const std::string& text) {
  std::string out;
  for (const char c : text) out += codepage::Utf8Of(codepage::Cp437Glyph(static_cast<std::uint8_t>(c)));
  return out;
}

}  // namespace

int ListBatch(EnvelopeBatch& batch, const Options& options, const EnvelopeSettings* settings) {
  NextRunView next(batch, options, settings);
  std::size_t listed = 0;
  batch.ForEach(
      [&](const BatchItem& item) {
        if (!next.Prints(item)) return true;
        std::printf("%s:%zu: record %zu\n", Printable(*item.file).c_str(), item.line, item.record);
        for (const auto& line : item.envelope->lines) {
          if (!line.empty()) std::printf("  %s\n", Utf8OfCp437(line).c_str());
        }
        ++listed;
        return true;
      },
      [](const std::string& problem) { Say(problem); });
  std::fflush(stdout);
  Say(std::to_string(listed) + (listed == 1 ? " envelope" : " envelopes") + " listed, none printed" + next.Counts());
  return EXIT_SUCCESS;
}

}  // namespace envelope::merge
