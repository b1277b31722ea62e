#include "platform/printer/spooling_module_loader.hpp"

#include <dlfcn.h>

#include <map>
#include <utility>

// A program that has the spooling printers linked in (the tests) provides the entries itself.
extern "C" const envelope_spooling_module* envelope_spooling_table(void) __attribute__((weak));
extern "C" const envelope_spooling_module* envelope_cups_table(void) __attribute__((weak));
extern "C" const envelope_drawing_module* envelope_drawing_table(void) __attribute__((weak));

namespace envelope::platform {
namespace {

struct Loaded {
  const void* table = nullptr;
  std::string reason;
};

// `Entry`: the type of the exported function, whose table carries its version.
template <typename Entry>
Loaded Load(const std::filesystem::path& path, const char* symbol) {
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* why = ::dlerror();
    return {nullptr, why != nullptr ? why : "cannot load " + path.string()};
  }
  const auto entry = reinterpret_cast<Entry>(::dlsym(module, symbol));
  if (entry == nullptr) return {nullptr, path.string() + ": no " + symbol};
  const auto* table = entry();
  if (table == nullptr || table->version != ENVELOPE_SPOOLING_VERSION) {
    const std::string found = table == nullptr ? "none" : std::to_string(table->version);
    return {nullptr, path.string() + ": printer module version " + found + ", this program needs " +
                         std::to_string(ENVELOPE_SPOOLING_VERSION)};
  }
  return {table, {}};
}

template <typename Entry>
const void* LoadOnce(const std::filesystem::path& path, const char* symbol, std::string& reason) {
  static std::map<std::pair<std::filesystem::path, std::string>, Loaded> loaded;  // one try per entry and run
  const auto key = std::make_pair(path, std::string(symbol));
  auto found = loaded.find(key);
  if (found == loaded.end()) found = loaded.emplace(key, Load<Entry>(path, symbol)).first;
  reason = found->second.reason;
  return found->second.table;
}

}  // namespace

const char* SpoolingModuleFile(PrinterTarget::Kind kind) {
  return kind == PrinterTarget::Kind::Cups ? kCupsModule : kSpoolingModule;
}

const char* SpoolingModuleSymbol(PrinterTarget::Kind kind) {
  return kind == PrinterTarget::Kind::Cups ? ENVELOPE_CUPS_SYMBOL : ENVELOPE_SPOOLING_SYMBOL;
}

const envelope_spooling_module* LoadSpoolingModule(const std::filesystem::path& path, std::string& reason,
                                                   const char* symbol) {
  return static_cast<const envelope_spooling_module*>(LoadOnce<envelope_spooling_entry>(path, symbol, reason));
}

const envelope_drawing_module* LoadDrawingModule(const std::filesystem::path& path, std::string& reason) {
  return static_cast<const envelope_drawing_module*>(LoadOnce<envelope_drawing_entry>(path, ENVELOPE_DRAWING_SYMBOL, reason));
}

const envelope_spooling_module* LinkedSpoolingModule(PrinterTarget::Kind kind) {
  const auto entry = kind == PrinterTarget::Kind::Cups ? envelope_cups_table : envelope_spooling_table;
  return entry != nullptr ? entry() : nullptr;
}

const envelope_drawing_module* LinkedDrawingModule() {
  return envelope_drawing_table != nullptr ? envelope_drawing_table() : nullptr;
}

}  // namespace envelope::platform
