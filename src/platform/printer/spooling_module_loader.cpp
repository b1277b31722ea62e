#include "platform/printer/spooling_module_loader.hpp"

#include "platform/program_module.hpp"

// A program that has the spooling printers linked in (the tests) provides the entries itself.
extern "C" const envelope_spooling_module* envelope_spooling_table(void) __attribute__((weak));
extern "C" const envelope_spooling_module* envelope_cups_table(void) __attribute__((weak));
extern "C" const envelope_spooling_module* envelope_ipp_table(void) __attribute__((weak));
extern "C" const envelope_drawing_module* envelope_drawing_table(void) __attribute__((weak));

namespace envelope::platform {

const char* SpoolingModuleFile(PrinterTarget::Kind kind) {
  return kind == PrinterTarget::Kind::Cups  ? kCupsModule
         : kind == PrinterTarget::Kind::Ipp ? kIppModule
                                            : kSpoolingModule;
}

const char* SpoolingModuleSymbol(PrinterTarget::Kind kind) {
  return kind == PrinterTarget::Kind::Cups  ? ENVELOPE_CUPS_SYMBOL
         : kind == PrinterTarget::Kind::Ipp ? ENVELOPE_IPP_SYMBOL
                                            : ENVELOPE_SPOOLING_SYMBOL;
}

const envelope_spooling_module* LoadSpoolingModule(const std::filesystem::path& path, std::string& reason,
                                                   const char* symbol) {
  return LoadModuleTable<envelope_spooling_module>(path, symbol, ENVELOPE_SPOOLING_VERSION, "printer module", reason);
}

const envelope_drawing_module* LoadDrawingModule(const std::filesystem::path& path, std::string& reason) {
  return LoadModuleTable<envelope_drawing_module>(path, ENVELOPE_DRAWING_SYMBOL, ENVELOPE_SPOOLING_VERSION,
                                                  "printer module", reason);
}

const envelope_spooling_module* LinkedSpoolingModule(PrinterTarget::Kind kind) {
  const auto entry = kind == PrinterTarget::Kind::Cups  ? envelope_cups_table
                     : kind == PrinterTarget::Kind::Ipp ? envelope_ipp_table
                                                        : envelope_spooling_table;
  return entry != nullptr ? entry() : nullptr;
}

const envelope_drawing_module* LinkedDrawingModule() {
  return envelope_drawing_table != nullptr ? envelope_drawing_table() : nullptr;
}

}  // namespace envelope::platform
