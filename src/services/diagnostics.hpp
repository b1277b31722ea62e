// The programs' own lines on standard error, in the form of the usual tools
// ("envelope-merge: contacts.csv:14: record 13 (Anna Müller): no address, not printed"). Every
// line begins with the program's name; whatever in it could act on a terminal (control
// characters, C1 controls, bytes that are no UTF-8: a file name, a record's text, the LPT1
// value may hold anything) shows as '?'; the lines of one call go out whole, in one write.
#pragma once

#include <string>
#include <string_view>

namespace envelope {

// The name the lines begin with, a string that lives as long as the program: "envelope" until
// a program's main names itself.
void NameProgram(const char* name);
const char* ProgramName();

// `text` with every such character replaced by '?'.
std::string Printable(std::string_view text);

// "NAME: " + Printable(text) + a line end: `text` is one line, a line end in it shows as '?'.
std::string DiagnosticLine(std::string_view text);

// DiagnosticLine(text) on standard error; a refusing standard error is ignored.
void Say(std::string_view text);
// Then `following` as it is, without the name: text of the program's own (its usage line).
void Say(std::string_view text, std::string_view following);
// Every line of `lines` (the last one may have no line end) as its own DiagnosticLine, all in
// one write; nothing for an empty text.
void SayLines(std::string_view lines);

}  // namespace envelope
