#include "platform/job_picture.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/job_picture_module_interface.h"
#include "platform/program_module.hpp"

namespace envelope::platform {
namespace {

// Loaded once per run; it stays loaded to the end. Nothing when it is missing, cannot be loaded
// or was built for another version of the seam.
const envelope_picture_module* LoadModule() {
  static const envelope_picture_module* loaded = nullptr;
  static bool tried = false;
  if (tried) return loaded;
  tried = true;
  std::string reason;  // the picture is left out, whatever keeps it from being drawn
  const std::optional<std::filesystem::path> path = FindProgramModule(kPictureModule, reason);
  if (!path) return nullptr;
  void* module = ::dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) return nullptr;
  const auto entry = reinterpret_cast<envelope_picture_entry>(::dlsym(module, ENVELOPE_PICTURE_SYMBOL));
  const envelope_picture_module* table = entry != nullptr ? entry() : nullptr;
  if (table != nullptr && table->version == ENVELOPE_PICTURE_VERSION) loaded = table;
  return loaded;
}

}  // namespace

std::optional<JobPicture> DrawJobPicture(const JobPictureRequest& request) {
  const envelope_picture_module* module = LoadModule();
  if (module == nullptr) return std::nullopt;
  const envelope_picture_request asked{request.job.data(), request.job.size(), request.media.c_str(),
                                       request.protocol.c_str(), request.top, request.left, request.rows,
                                       request.columns, request.warningRow, request.warningRows};
  envelope_picture drawn{};
  if (module->draw(&asked, &drawn) == 0) return std::nullopt;
  JobPicture picture{std::string(drawn.draw, drawn.draw_length), std::string(drawn.erase, drawn.erase_length)};
  module->release(&drawn);
  return picture;
}

}  // namespace envelope::platform
