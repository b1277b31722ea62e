// An output of the run that is one of its inputs: the file LPT1 names (file:PATH, pdf:PATH or
// a path) or the --preview file, when it is the same file as an input by device and inode
// (through symbolic and hard links too). Such a run is refused before anything is written, so
// that an address book is never overwritten by its own envelopes.
#pragma once

#include <string>

#include "merge/run/envelope_batch.hpp"

namespace envelope::merge {

// The file an LPT1 value writes to; empty when it writes to none (a socket, a print queue,
// unset).
std::string OutputFileOfLpt1(const char* lpt1);

// What to say when `output` is one of the batch's inputs ("book.csv: is also an input of the
// run; nothing written"); empty when it is not, or when it does not exist yet.
std::string OutputThatIsAnInput(const std::string& output, const EnvelopeBatch& batch);

}  // namespace envelope::merge
