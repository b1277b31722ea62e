// The printer ports of Linux that stand in for LPT1. The environment variable LPT1 names the
// first printer in the style of a CUPS device URI:
//   unset             /dev/lp0 if it exists, else /dev/usb/lp0
//   a path            a character device: a printer (/dev/usb/lp0, /dev/lp1) or a serial line
//   socket://HOST[:PORT]   a network printer speaking AppSocket, port 9100 by default
//   file:PATH         a capture file, created or truncated when the port is opened
//   pdf:PATH[?media=NAME]  a virtual printer: after each envelope PATH is a PDF of every page
//                     printed so far (paper: letter unless NAME is a4, com10, monarch, dl, c5)
//   cups:[QUEUE[/INSTANCE]][?format=pcl|pdf|auto][&media=NAME]   a CUPS queue, one job per envelope
//   ipp://HOST[:PORT][/PATH][?media=NAME]   a driverless printer reached with IPP, no queue
//                     between (ipps:// over TLS); HOST may be its DNS-SD service name
// The query of pdf:, cups: and ipp: is KEY=VALUE pairs joined by '&', percent-encoded where needed.
// Making a port opens nothing; the target is reached at Open().
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/printer/printer_port.hpp"
#include "platform/printer/printer_timeouts.hpp"
#include "platform/printer/printer_wait_watch.hpp"

namespace envelope::platform {

// The port an LPT1 value names. `usable` is false when it can never print: a value that names
// no printer (unknown scheme, key, media or format, an empty path) or a printer whose module
// is missing; the port is then unavailable at its first byte and its reason says why.
struct PrinterPortChoice {
  std::unique_ptr<PrinterPort> port;
  bool usable = true;
};

// The printers LPT1 unset prints to, the first present one: the parallel port's, else the
// first USB one.
const std::vector<std::string>& DefaultPrinterDevices();

// `lpt1Value` is getenv("LPT1"), null when unset. It is never handed to a shell. `watch`, when
// given, is what the descriptor ports watch while a printer takes no byte.
PrinterPortChoice ChoosePrinterPort(const char* lpt1Value, const PrinterPortTimeouts& timeouts = {},
                                    PrinterWaitWatch* watch = nullptr);

// ChoosePrinterPort's port alone.
std::unique_ptr<PrinterPort> MakePrinterPort(const char* lpt1Value, const PrinterPortTimeouts& timeouts = {},
                                             PrinterWaitWatch* watch = nullptr);

}  // namespace envelope::platform
