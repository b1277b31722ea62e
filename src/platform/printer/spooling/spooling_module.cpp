// The entry point of envelope-spooling.so: the ports that spool, made for the program.
#include "platform/printer/spooling/cups_port.hpp"
#include "platform/printer/spooling/pdf_port.hpp"
#include "platform/printer/spooling_ports.hpp"

extern "C" envelope::platform::PrinterPort* envelope_make_spooling_port(
    const envelope::platform::PrinterTarget& target, const envelope::platform::PrinterPortTimeouts& timeouts) {
  using envelope::platform::PrinterTarget;
  if (target.kind == PrinterTarget::Kind::Pdf) return new envelope::platform::PdfPort(target.path, target.media);
  return new envelope::platform::CupsPort(target, timeouts);
}
