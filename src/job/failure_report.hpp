// The diagnostic line after a failure: written to standard error once the terminal has been
// handed back, in the form of the usual tools ("envelope: ENV.DAT: field 2: missing").
#pragma once

#include <string>
#include <string_view>

#include "services/failure.hpp"

namespace envelope {

// "envelope: " + the failure's detail + a line end. Whatever could act on a terminal (control
// characters, C1 controls, bytes that are no UTF-8) shows as '?': the detail may hold a file
// name, the directory's name or the LPT1 value.
std::string FailureLine(const Failure& failure);

// `text` with every such character replaced by '?'.
std::string Printable(std::string_view text);

// Writes FailureLine to standard error; a refusing standard error is ignored.
void ReportFailure(const Failure& failure);

// Writes the printer's end-of-run lines to standard error, each made Printable and after
// "envelope: "; nothing for an empty report.
void ReportEndOfRun(std::string_view report);

}  // namespace envelope
