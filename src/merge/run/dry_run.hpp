// --dry-run: the lines of each envelope the same command would print on standard output, as
// they would print (in UTF-8, after the conversion to code page 437), nothing printed; what
// the journal holds for the printer LPT1 names is honoured and told (`settings`: null without
// ENV.DAT, when every chosen envelope is listed).
#pragma once

#include "job/envelope_settings.hpp"
#include "merge/run/envelope_batch.hpp"

namespace envelope::merge {

// The exit status.
int ListBatch(EnvelopeBatch& batch, const Options& options, const EnvelopeSettings* settings);

}  // namespace envelope::merge
