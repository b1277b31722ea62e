// --preview OUT.pdf: the batch drawn as a LaserJet prints it, one page per envelope, into one
// PDF; nothing is printed. Each envelope's job is made by the program's own print job, read
// by the PCL interpreter and drawn with the same faces as envelope-preview.
#pragma once

#include "job/envelope_settings.hpp"
#include "merge/run/envelope_batch.hpp"

namespace envelope::merge {

// The exit status: 0 when the file is written.
int PreviewBatch(EnvelopeBatch& batch, const Options& options, const EnvelopeSettings& settings);

}  // namespace envelope::merge
