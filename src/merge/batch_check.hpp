// The first pass over the whole input, before anything is printed: every record made into
// its envelope and checked. Any error and the run prints nothing: the first errors are listed
// with their count. Cards and rows without an address are reported and left out.
#pragma once

#include <cstddef>
#include <string>

#include "app/envelope_settings.hpp"
#include "merge/envelope_batch.hpp"

namespace envelope::merge {

inline constexpr std::size_t kErrorsListed = 20;

struct CheckResult {
  std::size_t errors = 0;
  std::size_t selected = 0;  // envelopes to print: ready and chosen by --only
};

// Writes the errors and notices to standard error.
CheckResult CheckBatch(EnvelopeBatch& batch, const Options& options, const EnvelopeSettings& settings);

}  // namespace envelope::merge
