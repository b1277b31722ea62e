// The two arguments the program answers: --help and --version print their text on standard
// output and end the program before anything else happens. Every other argument is ignored,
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

}  // namespace envelope
