#include "platform/job_picture.hpp"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "picture_module/job_picture_module_interface.h"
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

std::optional<ScreenPicture> DrawJobPicture(const JobPictureRequest& request, std::string& reason) {
  const envelope_picture_module* module = LoadModule(reason);
  if (module == nullptr) return std::nullopt;
  const envelope_picture_request asked{request.job.data(), request.job.size(), request.media.c_str(),
                                       request.protocol.c_str(), request.rows, request.columns,
                                       request.cell.width, request.cell.height, request.asciiOnly ? 1 : 0};
  envelope_picture drawn{};
  if (module->draw(&asked, &drawn) == 0) {
    reason = std::string(kPictureModule) + " could not draw the job";
    return std::nullopt;
  }
  ScreenPicture picture;
  picture.kind = static_cast<PictureKind>(std::clamp(drawn.kind, 0, static_cast<int>(PictureKind::Iterm2)));
  picture.rows = drawn.rows;
  picture.columns = drawn.columns;
  for (std::size_t i = 0; i < drawn.piece_count; ++i) {
    const envelope_picture_piece& p = drawn.pieces[i];
    picture.pieces.push_back({std::string(p.text, p.length), p.row, p.column});
  }
  for (std::size_t i = 0; i < drawn.warning_count; ++i) {
    picture.warnings.emplace_back(drawn.warnings[i].text, drawn.warnings[i].length);
  }
  module->release(&drawn);
  return picture;
}

}  // namespace envelope::platform
