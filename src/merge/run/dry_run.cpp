#include "merge/run/dry_run.hpp"

#include <cstdio>
#include <cstdlib>

#include "codepage/cp437.hpp"
#include "codepage/symbol_sets.hpp"
#include "merge/command_line/messages.hpp"
#include "merge/run/next_run_view.hpp"

namespace envelope::merge {
namespace {

std::string Utf8OfLine(const std::string& text, codepage::SymbolSet set) {
  std::string out;
  for (const char c : text) out += codepage::Utf8Of(codepage::CharacterOf(set, static_cast<std::uint8_t>(c)));
  return out;
}

}  // namespace

int ListBatch(EnvelopeBatch& batch, const Options& options, const EnvelopeSettings* settings) {
  NextRunView next(batch, options, settings);
  std::size_t listed = 0;
  if (!batch.Sender().empty()) std::printf("%s: the sender's address\n", Printable(options.from).c_str());
  for (const SetLine& line : batch.Sender()) std::printf("  %s\n", Utf8OfLine(line.bytes, line.set).c_str());
  batch.ForEach(
      [&](const BatchItem& item) {
        if (!next.Prints(item)) return true;
        std::printf("%s:%zu: record %zu\n", Printable(*item.file).c_str(), item.line, item.record);
        const Envelope& e = *item.envelope;
        for (int k = 0; k < kAddressLineCount; ++k) {
          if (!e.lines[k].empty()) std::printf("  %s\n", Utf8OfLine(e.lines[k], e.sets[k]).c_str());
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
