// The diagnostic line after a failure: written to standard error once the terminal has been
// handed back, in the form of the usual tools ("envelope: ENV.DAT: field 2: missing").
#pragma once

#include <string>

#include "services/failure.hpp"

namespace envelope {

// The program's name + ": " + the failure's detail + a line end, through the programs' one
// path to standard error (services/diagnostics.hpp): the detail may hold a file name, the
// directory's name or the LPT1 value, and whatever could act on a terminal shows as '?'.
std::string FailureLine(const Failure& failure);

// Writes FailureLine to standard error; a refusing standard error is ignored.
void ReportFailure(const Failure& failure);

}  // namespace envelope
