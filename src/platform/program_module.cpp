#include "platform/program_module.hpp"

#include <array>
#include <system_error>

namespace envelope::platform {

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

}  // namespace envelope::platform
