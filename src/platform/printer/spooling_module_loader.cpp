#include "platform/printer/spooling_module_loader.hpp"

#include "platform/program_module.hpp"

// A program that has the spooling printers linked in (the tests) provides the entry itself.
extern "C" const envelope_spooling_module* envelope_spooling_table(void) __attribute__((weak));

namespace envelope::platform {

const envelope_spooling_module* LoadSpoolingModule(const std::filesystem::path& path, std::string& reason) {
  return LoadModuleTable<envelope_spooling_module>(path, ENVELOPE_SPOOLING_SYMBOL, ENVELOPE_SPOOLING_VERSION,
                                                   "printer module", reason);
}

const envelope_spooling_module* LinkedSpoolingModule() {
  return envelope_spooling_table != nullptr ? envelope_spooling_table() : nullptr;
}

}  // namespace envelope::platform
