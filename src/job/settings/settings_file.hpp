// Loading the settings file ENV.DAT: field 1 a text (the font mode), fields 2 and 3 numbers
// (blank lines and left margin). The name matches in any letter case; of several matching
// names "ENV.DAT" is taken if present, else the first in byte order. Only a regular file is
// read. Every failure throws Failure(FailureKind::SettingsFile) whose detail names the file
// and what was wrong: "ENV.DAT: not found in /home/u/letters", "ENV.DAT: field 2: missing",
// "env.dat: field 3: number out of range", "ENV.DAT: not a regular file".
#pragma once

#include <string>
#include <string_view>

#include "job/envelope_settings.hpp"

namespace envelope {

// ENV.DAT in the current directory.
EnvelopeSettings LoadSettings();
// ENV.DAT in `directory`.
EnvelopeSettings LoadSettingsFrom(const std::string& directory);
// The three fields read from the file's content held in memory.
EnvelopeSettings ParseSettings(std::string_view fileBytes);

}  // namespace envelope
