#include "platform/job_picture.hpp"

#include <dlfcn.h>

#include <array>
#include <filesystem>
#include <system_error>

namespace envelope::platform {
namespace {

// Loaded once per run; it stays loaded to the end.
DrawJobPictureFunction LoadModule() {
  static DrawJobPictureFunction loaded = nullptr;
  static bool tried = false;
  if (tried) return loaded;
  tried = true;
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return nullptr;
  const std::filesystem::path folder = program.parent_path();
  const std::array<std::filesystem::path, 2> candidates = {folder / kPictureModule,
                                                           folder / ".." / "lib" / "envelope" / kPictureModule};
  for (const auto& candidate : candidates) {
    if (!std::filesystem::exists(candidate, error)) continue;
    void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) return nullptr;
    loaded = reinterpret_cast<DrawJobPictureFunction>(::dlsym(module, kDrawJobPictureSymbol));
    return loaded;
  }
  return nullptr;
}

}  // namespace

std::optional<JobPicture> DrawJobPicture(const JobPictureRequest& request) {
  const DrawJobPictureFunction draw = LoadModule();
  if (draw == nullptr) return std::nullopt;
  JobPicture picture;
  if (!draw(request, picture)) return std::nullopt;
  return picture;
}

}  // namespace envelope::platform
