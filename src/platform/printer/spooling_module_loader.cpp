#include "platform/printer/spooling_module_loader.hpp"

#include "platform/program_module.hpp"

// A program that has the spooling printers linked in (the tests) provides the entries itself.
extern "C" const envelope_spooling_module* envelope_spooling_table(void) __attribute__((weak));
extern "C" const envelope_spooling_module* envelope_cups_table(void) __attribute__((weak));
extern "C" const envelope_spooling_module* envelope_ipp_table(void) __attribute__((weak));
extern "C" const envelope_drawing_module* envelope_drawing_table(void) __attribute__((weak));

namespace envelope::platform {
namespace {

// Each printer module: the printer it serves, its file, its table's symbol, and the entry a
// program that links it in provides. The first (pdf:) serves every kind not listed.
struct ModuleRow {
  PrinterTarget::Kind kind;
  const char* file;
  const char* symbol;
  const envelope_spooling_module* (*linked)(void);
};

const ModuleRow& RowOf(PrinterTarget::Kind kind) {
  static const ModuleRow kRows[] = {
      {PrinterTarget::Kind::Pdf, kSpoolingModule, ENVELOPE_SPOOLING_SYMBOL, envelope_spooling_table},
      {PrinterTarget::Kind::Cups, kCupsModule, ENVELOPE_CUPS_SYMBOL, envelope_cups_table},
      {PrinterTarget::Kind::Ipp, kIppModule, ENVELOPE_IPP_SYMBOL, envelope_ipp_table},
  };
  for (const ModuleRow& row : kRows) {
    if (row.kind == kind) return row;
  }
  return kRows[0];
}

}  // namespace

const char* SpoolingModuleFile(PrinterTarget::Kind kind) { return RowOf(kind).file; }

const char* SpoolingModuleSymbol(PrinterTarget::Kind kind) { return RowOf(kind).symbol; }

const envelope_spooling_module* LoadSpoolingModule(const std::filesystem::path& path, std::string& reason,
                                                   const char* symbol) {
  return LoadModuleTable<envelope_spooling_module>(path, symbol, ENVELOPE_SPOOLING_VERSION, "printer module", reason);
}

const envelope_drawing_module* LoadDrawingModule(const std::filesystem::path& path, std::string& reason) {
  return LoadModuleTable<envelope_drawing_module>(path, ENVELOPE_DRAWING_SYMBOL, ENVELOPE_SPOOLING_VERSION,
                                                  "printer module", reason);
}

const envelope_spooling_module* LinkedSpoolingModule(PrinterTarget::Kind kind) {
  const auto entry = RowOf(kind).linked;
  return entry != nullptr ? entry() : nullptr;
}

const envelope_drawing_module* LinkedDrawingModule() {
  return envelope_drawing_table != nullptr ? envelope_drawing_table() : nullptr;
}

}  // namespace envelope::platform
