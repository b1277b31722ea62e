// The program's lines on standard error, all beginning "envelope-merge: ". A record's own text
// goes there only as the program's Printable form (job/failure_report.hpp): control characters
// and bytes that are no UTF-8 as "?", so that no input can move the cursor or change the
// terminal.
#pragma once

#include <string>

#include "job/failure_report.hpp"

namespace envelope::merge {

void Say(const std::string& text);
// "contacts.csv:14: record 13 (Anna Müller)".
std::string RecordPlace(const std::string& file, std::size_t line, std::size_t record, const std::string& name);

}  // namespace envelope::merge
