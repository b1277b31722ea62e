#include "platform/program_module.hpp"

#include <dlfcn.h>

#include <array>
#include <map>
#include <system_error>
#include <utility>

namespace envelope::platform {
namespace {

struct Opened {
  void* entry = nullptr;
  std::string reason;
};

// Functions are bound at their first call: the libraries a module brings (cairo's X11 and xcb
// libraries, which drawing PDF never calls) are not bound whole when it loads (5,379
// relocations at the load of the drawing, 1,370 so). A missing library still fails the load.
Opened Open(const std::filesystem::path& path, const char* symbol) {
  void* module = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (module == nullptr) {
    const char* why = ::dlerror();
    return {nullptr, why != nullptr ? why : "cannot load " + path.string()};
  }
  void* entry = ::dlsym(module, symbol);
  if (entry == nullptr) return {nullptr, path.string() + ": no " + symbol};
  return {entry, {}};
}

}  // namespace

std::optional<std::filesystem::path> FindProgramModule(const std::string& name, std::string& reason) {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    reason = "cannot find the program's folder: " + error.message();
    return std::nullopt;
  }
  const std::filesystem::path folder = program.parent_path();
  const std::filesystem::path installed = folder / ".." / "lib" / "envelope";
  for (const auto& candidate : std::array{folder / name, installed / name}) {
    if (std::filesystem::exists(candidate, error)) return candidate;
  }
  reason = name + " not found beside " + program.string() + " or in " + installed.lexically_normal().string();
  return std::nullopt;
}

void* ProgramModuleEntry(const std::filesystem::path& path, const char* symbol, std::string& reason) {
  static std::map<std::pair<std::filesystem::path, std::string>, Opened> opened;  // one try per entry and run
  const auto key = std::make_pair(path, std::string(symbol));
  auto found = opened.find(key);
  if (found == opened.end()) found = opened.emplace(key, Open(path, symbol)).first;
  reason = found->second.reason;
  return found->second.entry;
}

}  // namespace envelope::platform
