// The printers that spool an envelope before handing it on: the PDF file (pdf:) and the CUPS
// queue (cups:). They draw pages with cairo and talk to the scheduler through libcups, which
// bring some fifty shared libraries with them; so they live in a module of their own,
// envelope-spooling.so. The program looks for the module at start, so that a missing one is
// reported before the user types an address, and loads it only when the first byte is printed:
// a start with pdf: or cups: costs what any other start costs.
#pragma once

#include <filesystem>
#include <string>

#include "platform/printer/spooling_module_interface.h"

namespace envelope::platform {

inline constexpr const char* kSpoolingModule = "envelope-spooling.so";

// Loads the module at `path` (once per run; it stays loaded to the end) and returns its table,
// or null with the reason: it cannot be loaded, has no entry, or was built for another
// version of the seam.
const envelope_spooling_module* LoadSpoolingModule(const std::filesystem::path& path, std::string& reason);

// The table of a program that has the spooling printers linked in (the tests), else null.
const envelope_spooling_module* LinkedSpoolingModule();

}  // namespace envelope::platform
