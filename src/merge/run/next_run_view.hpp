// What the next run would print, for the dry run and the preview: the journal a run would use,
// read and not changed, and for each envelope in book order whether the run prints it. Without
// settings (no ENV.DAT) nothing is known of what was printed: every chosen envelope is shown.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "job/envelope_settings.hpp"
#include "merge/run/envelope_batch.hpp"
#include "merge/run/envelope_keys.hpp"
#include "merge/run/journal_plan.hpp"
#include "merge/command_line/merge_options.hpp"

namespace envelope::merge {

class NextRunView {
 public:
  // Reads the journal (InputError when it cannot be used, as for a run) and tells what the
  // run would be told before it begins.
  NextRunView(EnvelopeBatch& batch, const Options& options, const EnvelopeSettings* settings);

  // Called for every envelope of a pass, in order: true when the next run prints it.
  bool Prints(const BatchItem& item);
  // "; 5 printed before, 1 may have printed (socket://host:9100)", empty when nothing was.
  std::string Counts() const;

 private:
  const Options& options_;
  std::optional<EnvelopeKeys> keys_;
  std::optional<JournalPlan> plan_;
  std::size_t before_ = 0;
  std::size_t uncertain_ = 0;
};

}  // namespace envelope::merge
