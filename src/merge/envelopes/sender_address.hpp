// The sender's address of --from: a text file of up to five lines (blank lines around them
// ignored), in the encodings the inputs may have, each line converted to the printer's bytes as
// an envelope's lines are. Printed in the upper left of every envelope (job/print_job.hpp).
#pragma once

#include <string>
#include <vector>

#include "job/print_job.hpp"
#include "codepage/line_encoder.hpp"

namespace envelope::merge {

// The lines of `file`; InputError naming the file, and the line, when it cannot be read, holds
// more than one paragraph or more than five lines, or a line that cannot be printed.
std::vector<SetLine> ReadSenderAddress(const std::string& file, const std::string& encoding,
                                       codepage::LineEncoder& encoder);

}  // namespace envelope::merge
