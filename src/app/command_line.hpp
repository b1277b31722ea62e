// The arguments the program answers: --help, --version and --printers print their text on
// standard output and end the program before anything else happens. Every other argument is ignored,
// as the program always has.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace envelope {

// The text to print for the first argument that asks for one, or nothing: the program runs.
std::optional<std::string> InformationText(const std::vector<std::string>& args);

std::string HelpText();
std::string VersionText();
// One line for each LPT1 value that would print here, with what it is.
std::string PrintersText();

}  // namespace envelope
