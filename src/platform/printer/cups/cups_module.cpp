// The entry of envelope-cups.so: the cups: printer behind the plain C table of the seam. It
// needs libcups and nothing else; an envelope that goes to its queue as PDF is drawn by the
// drawing of envelope-spooling.so, loaded through the program only then.
#include <algorithm>
#include <memory>

#include "platform/printer/cups/cups_port.hpp"
#include "platform/printer/cups/printer_listing.hpp"
#include "platform/printer/port_table.hpp"

namespace {

std::unique_ptr<envelope::platform::PrinterPort> MakeCupsPort(const envelope_spooling_target& in) {
  if (in.kind != ENVELOPE_SPOOLING_CUPS) return nullptr;
  namespace table = envelope::platform::port_table;
  const envelope_drawing_loader loader = in.drawing;
  void* context = in.drawing_context;
  return std::make_unique<envelope::platform::CupsPort>(
      table::TargetOf(in), table::TimeoutsOf(in),
      envelope::platform::PdfDrawing::Loader([loader, context](std::string& reason) -> const envelope_drawing_module* {
        if (loader == nullptr) {
          reason = "no drawing of PDF";
          return nullptr;
        }
        char why[512] = "";
        const envelope_drawing_module* drawing = loader(context, why, sizeof why);
        reason = why;
        return drawing;
      }));
}

// The printers that answer: the scheduler's queues first. Nothing of C++ leaves here.
void ListPrinters(int64_t browseMs, int64_t schedulerMs, envelope_printer_found found, void* context) {
  try {
    using std::chrono::milliseconds;
    bool schedulerRuns = false;
    auto listed = envelope::platform::ListSchedulerQueues(milliseconds(schedulerMs), schedulerRuns);
    for (auto& printer : envelope::platform::ListDriverlessPrinters(milliseconds(browseMs), schedulerRuns)) {
      // A printer the scheduler has a queue for already (a temporary one too) is that queue's line.
      const bool known = std::any_of(listed.begin(), listed.end(), [&printer](const auto& p) { return p.lpt1 == printer.lpt1; });
      if (!known) listed.push_back(std::move(printer));
    }
    for (const auto& printer : listed) found(context, printer.lpt1.c_str(), printer.what.c_str());
  } catch (...) {
  }
}

constexpr envelope_printers_module kPrinters = {ENVELOPE_SPOOLING_VERSION, ListPrinters};

}  // namespace

extern "C" __attribute__((visibility("default"))) const envelope_spooling_module* envelope_cups_table(void) {
  return &envelope::platform::port_table::Table<MakeCupsPort>::kTable;
}

extern "C" __attribute__((visibility("default"))) const envelope_printers_module* envelope_printers_table(void) {
  return &kPrinters;
}
