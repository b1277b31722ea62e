// --dry-run: each chosen envelope's lines on standard output, as they would print (in UTF-8,
// after the conversion to code page 437), nothing printed.
#pragma once

#include "merge/run/envelope_batch.hpp"

namespace envelope::merge {

// The exit status.
int ListBatch(EnvelopeBatch& batch, const Options& options);

}  // namespace envelope::merge
