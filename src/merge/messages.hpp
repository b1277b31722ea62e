// The program's lines on standard error, all beginning "envelope-merge: ", and the form in
// which a record's own text is shown there: control characters as "?", so that no input can
// move the cursor or change the terminal.
#pragma once

#include <string>

namespace envelope::merge {

void Say(const std::string& text);
std::string Shown(const std::string& text);
// "contacts.csv:14: record 13 (Anna Müller)".
std::string RecordPlace(const std::string& file, std::size_t line, std::size_t record, const std::string& name);

}  // namespace envelope::merge
