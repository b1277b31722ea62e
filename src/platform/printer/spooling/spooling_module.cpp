// The entries of envelope-spooling.so: the pdf: printer behind the plain C table of the seam,
// and the drawing of envelopes as PDF for the print queues that take PDF.
#include <memory>

#include "platform/printer/port_table.hpp"
#include "platform/printer/spooling/pdf_port.hpp"

namespace {

std::unique_ptr<envelope::platform::PrinterPort> MakePort(const envelope_spooling_target& in) {
  if (in.kind != ENVELOPE_SPOOLING_PDF) return nullptr;
  const envelope::platform::PrinterTarget target = envelope::platform::port_table::TargetOf(in);
  return std::make_unique<envelope::platform::PdfPort>(target.path, target.media);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const envelope_spooling_module* envelope_spooling_table(void) {
  return &envelope::platform::port_table::Table<MakePort>::kTable;
}
