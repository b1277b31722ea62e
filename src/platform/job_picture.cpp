#include "platform/job_picture.hpp"

#include <filesystem>
#include <optional>
#include <string>

#include "platform/job_picture_module_interface.h"
#include "platform/program_module.hpp"

namespace envelope::platform {
namespace {

// Loaded at the first picture; it stays loaded to the end. Nothing, with the reason, when it is
// missing, cannot be loaded or was built for another version of the seam.
const envelope_picture_module* LoadModule(std::string& reason) {
  const std::optional<std::filesystem::path> path = FindProgramModule(kPictureModule, reason);
  if (!path) return nullptr;
  return LoadModuleTable<envelope_picture_module>(*path, ENVELOPE_PICTURE_SYMBOL, ENVELOPE_PICTURE_VERSION,
                                                  "picture module", reason);
}

}  // namespace

std::optional<JobPicture> DrawJobPicture(const JobPictureRequest& request, std::string& reason) {
  const envelope_picture_module* module = LoadModule(reason);
  if (module == nullptr) return std::nullopt;
  const envelope_picture_request asked{request.job.data(), request.job.size(), request.media.c_str(),
                                       request.protocol.c_str(), request.top, request.left, request.rows,
                                       request.columns, request.warningRow, request.warningRows};
  envelope_picture drawn{};
  if (module->draw(&asked, &drawn) == 0) {
    reason = std::string(kPictureModule) + " could not draw the job";
    return std::nullopt;
  }
  JobPicture picture{std::string(drawn.draw, drawn.draw_length), std::string(drawn.erase, drawn.erase_length)};
  module->release(&drawn);
  return picture;
}

}  // namespace envelope::platform
