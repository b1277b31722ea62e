// The printers that spool an envelope before handing it on: the PDF file (pdf:) and the CUPS
// queue (cups:). They draw pages with cairo and talk to the scheduler through libcups, which
// bring some fifty shared libraries with them; so they live in a module of their own,
// envelope-spooling.so, loaded only when LPT1 names one of them. Every other start of the
// program loads none of it.
#pragma once

#include <memory>

#include "platform/printer/printer_port.hpp"
#include "platform/printer/printer_ports.hpp"
#include "platform/printer/printer_target.hpp"

namespace envelope::platform {

inline constexpr const char* kSpoolingModule = "envelope-spooling.so";

// The module's one entry point: a new port for a Pdf or Cups target, owned by the caller.
using MakeSpoolingPortFunction = PrinterPort* (*)(const PrinterTarget& target, const PrinterPortTimeouts& timeouts);
inline constexpr const char* kMakeSpoolingPortSymbol = "envelope_make_spooling_port";

// The port for a Pdf or Cups target. The module is looked for beside the program (the build
// tree) and in ../lib/envelope/ from it (an installed program), nowhere else. A module that
// cannot be loaded gives a port that is unavailable at the first byte, saying why.
std::unique_ptr<PrinterPort> MakeSpoolingPort(const PrinterTarget& target, const PrinterPortTimeouts& timeouts);

}  // namespace envelope::platform
