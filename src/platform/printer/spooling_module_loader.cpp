#include "platform/printer/spooling_module_loader.hpp"

#include <dlfcn.h>

#include <map>

// A program that has the spooling printers linked in (the tests) provides the entry itself.
extern "C" const envelope_spooling_module* envelope_spooling_table(void) __attribute__((weak));

namespace envelope::platform {
namespace {

struct Loaded {
  const envelope_spooling_module* table = nullptr;
  std::string reason;
};

Loaded Load(const std::filesystem::path& path) {
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* why = ::dlerror();
    return {nullptr, why != nullptr ? why : "cannot load " + path.string()};
  }
  const auto entry = reinterpret_cast<envelope_spooling_entry>(::dlsym(module, ENVELOPE_SPOOLING_SYMBOL));
  if (entry == nullptr) return {nullptr, path.string() + ": no " + ENVELOPE_SPOOLING_SYMBOL};
  const envelope_spooling_module* table = entry();
  if (table == nullptr || table->version != ENVELOPE_SPOOLING_VERSION) {
    const std::string found = table == nullptr ? "none" : std::to_string(table->version);
    return {nullptr, path.string() + ": printer module version " + found + ", this program needs " +
                         std::to_string(ENVELOPE_SPOOLING_VERSION)};
  }
  return {table, {}};
}

}  // namespace

const envelope_spooling_module* LoadSpoolingModule(const std::filesystem::path& path, std::string& reason) {
  static std::map<std::filesystem::path, Loaded> loaded;  // one try per module and run
  auto found = loaded.find(path);
  if (found == loaded.end()) found = loaded.emplace(path, Load(path)).first;
  reason = found->second.reason;
  return found->second.table;
}

const envelope_spooling_module* LinkedSpoolingModule() {
  return envelope_spooling_table != nullptr ? envelope_spooling_table() : nullptr;
}

}  // namespace envelope::platform
