// The entry of envelope-ipp.so: the ipp: printer behind the plain C table of the seam. It draws
// with cairo and sends with libcups, so it is a module of its own, loaded only when LPT1 names
// a printer reached with IPP.
#include <memory>

#include "platform/printer/ipp/ipp_port.hpp"
#include "platform/printer/port_table.hpp"

namespace {

std::unique_ptr<envelope::platform::PrinterPort> MakeIppPort(const envelope_spooling_target& in) {
  if (in.kind != ENVELOPE_SPOOLING_IPP) return nullptr;
  namespace table = envelope::platform::port_table;
  const envelope::platform::PrinterTarget target = table::TargetOf(in);
  return std::make_unique<envelope::platform::IppPort>(target.path, target.media, table::TimeoutsOf(in));
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const envelope_spooling_module* envelope_ipp_table(void) {
  return &envelope::platform::port_table::Table<MakeIppPort>::kTable;
}
