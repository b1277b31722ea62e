// The printers that spool an envelope before handing it on: the PDF file (pdf:) and the CUPS
// queue (cups:). The PDF file is drawn with cairo, which brings some fifty shared libraries
// with it, and the queue talks to the scheduler through libcups; so each lives in a module of
// its own: envelope-spooling.so (pdf:, and the drawing of an envelope as PDF for a queue that
// takes PDF) and envelope-cups.so (cups:, libcups alone). The program looks for the module at
// start, so that a missing one is reported before the user types an address, and loads it only
// when the first byte is printed: a start with pdf: or cups: costs what any other start costs,
// and an envelope to a queue that takes PCL loads no cairo.
#pragma once

#include <filesystem>
#include <string>

#include "platform/printer/printer_target.hpp"
#include "platform/printer/spooling_module_interface.h"

namespace envelope::platform {

inline constexpr const char* kSpoolingModule = "envelope-spooling.so";
inline constexpr const char* kCupsModule = "envelope-cups.so";
inline constexpr const char* kIppModule = "envelope-ipp.so";

// The module file and the entry of the printers of `kind` (Pdf or Cups).
const char* SpoolingModuleFile(PrinterTarget::Kind kind);
const char* SpoolingModuleSymbol(PrinterTarget::Kind kind);

// Loads the module at `path` (once per run; it stays loaded to the end) and returns the table
// its entry `symbol` gives, or null with the reason: it cannot be loaded, has no such entry,
// or was built for another version of the seam.
const envelope_spooling_module* LoadSpoolingModule(const std::filesystem::path& path, std::string& reason,
                                                   const char* symbol = ENVELOPE_SPOOLING_SYMBOL);
// The same for the drawing of envelopes as PDF in envelope-spooling.so.
const envelope_drawing_module* LoadDrawingModule(const std::filesystem::path& path, std::string& reason);

// The tables of a program that has the spooling printers linked in (the tests), else null.
const envelope_spooling_module* LinkedSpoolingModule(PrinterTarget::Kind kind = PrinterTarget::Kind::Pdf);
const envelope_drawing_module* LinkedDrawingModule();

}  // namespace envelope::platform
