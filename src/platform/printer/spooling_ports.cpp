#include "platform/printer/spooling_ports.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/printer/unavailable_port.hpp"

namespace envelope::platform {

// A program that has the ports linked in (the tests) provides the entry point itself.
extern "C" PrinterPort* envelope_make_spooling_port(const PrinterTarget&, const PrinterPortTimeouts&)
    __attribute__((weak));

namespace {

std::string Describe(const PrinterTarget& target) {
  if (target.kind == PrinterTarget::Kind::Pdf) return "pdf:" + target.path;
  return "cups:" + target.queue + (target.instance.empty() ? "" : "/" + target.instance);
}

// The module's entry point, loaded once per run; the module stays loaded to the end.
MakeSpoolingPortFunction LoadModule(std::string& reason) {
  if (envelope_make_spooling_port != nullptr) return &envelope_make_spooling_port;
  static MakeSpoolingPortFunction loaded = nullptr;
  static std::string failure;
  static bool tried = false;
  if (!tried) {
    tried = true;
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path folder = program.parent_path();
    const std::array<std::filesystem::path, 2> candidates = {folder / kSpoolingModule,
                                                             folder / ".." / "lib" / "envelope" / kSpoolingModule};
    failure = error ? "cannot find the program's folder: " + error.message() : std::string();
    for (const auto& candidate : candidates) {
      if (error || !std::filesystem::exists(candidate)) continue;
      void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (module == nullptr) {
        const char* why = ::dlerror();
        failure = why != nullptr ? why : "cannot load " + candidate.string();
        break;
      }
      loaded = reinterpret_cast<MakeSpoolingPortFunction>(::dlsym(module, kMakeSpoolingPortSymbol));
      if (loaded == nullptr) failure = candidate.string() + ": no " + kMakeSpoolingPortSymbol;
      break;
    }
    if (loaded == nullptr && failure.empty()) {
      failure = std::string(kSpoolingModule) + " not found beside " + program.string() + " or in " +
                (folder / ".." / "lib" / "envelope").lexically_normal().string();
    }
  }
  reason = failure;
  return loaded;
}

}  // namespace

std::unique_ptr<PrinterPort> MakeSpoolingPort(const PrinterTarget& target, const PrinterPortTimeouts& timeouts) {
  std::string reason;
  const MakeSpoolingPortFunction make = LoadModule(reason);
  if (make == nullptr) return std::make_unique<UnavailablePort>(Describe(target), reason);
  return std::unique_ptr<PrinterPort>(make(target, timeouts));
}

}  // namespace envelope::platform
