// Printing the checked batch: every chosen envelope not yet in the journal, through the
// program's own print job and line printer to the printer LPT1 names; each completed job
// recorded in the journal before the next begins. Returns the exit status: 0 when every
// chosen envelope has been printed, 1 otherwise.
#pragma once

#include "job/envelope_settings.hpp"
#include "merge/run/batch_check.hpp"
#include "merge/run/envelope_batch.hpp"

namespace envelope::merge {

int PrintBatch(EnvelopeBatch& batch, const Options& options, const EnvelopeSettings& settings, const CheckResult& check);

}  // namespace envelope::merge
