// The first pass over the whole input, before anything is printed: every record --only
// selects made into its envelope and checked. Any error and the run prints nothing: the first
// errors are listed with their count; with --skip-bad the errors are kept to be listed after
// the good records are printed. Cards and rows without an address are reported and left out.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "merge/run/envelope_batch.hpp"

namespace envelope::merge {

inline constexpr std::size_t kErrorsListed = 20;

struct CheckResult {
  std::size_t errors = 0;
  std::size_t selected = 0;  // envelopes to print: ready and chosen by --only
  std::vector<std::string> deferred;  // --skip-bad: the error lines to list at the end
  std::size_t inputProblems = 0;      // of inputs as a whole: these stop even --skip-bad
};

// After a --skip-bad run: the records not printed, and why (status 1 follows).
void ListSkipped(const CheckResult& check);

// Writes the errors and notices to standard error.
CheckResult CheckBatch(EnvelopeBatch& batch, const Options& options);

}  // namespace envelope::merge
