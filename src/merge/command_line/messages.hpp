// The program's lines on standard error, all beginning "envelope-merge: ", go through the
// programs' one path (services/diagnostics.hpp: Say, SayLines), where a record's own text is
// shown only in its printable form: control characters and bytes that are no UTF-8 as "?", so
// that no input can move the cursor or change the terminal.
#pragma once

#include <cstddef>
#include <string>

#include "services/diagnostics.hpp"

namespace envelope::merge {

// "contacts.csv:14: record 13 (Anna Müller)".
std::string RecordPlace(const std::string& file, std::size_t line, std::size_t record, const std::string& name);

}  // namespace envelope::merge
