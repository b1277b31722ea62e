#include "app/job_preview.hpp"

#include <cstdlib>
#include <string>
#include <utility>

#include "job/envelope_run.hpp"
#include "platform/job_picture.hpp"
#include "platform/printer/capture_port.hpp"

namespace envelope {
namespace {

// The envelope's panel above the question's row, filled in the panel's colour (a light grey
// full block on blue) around the picture, and the rows for the warnings.
constexpr int kTop = 6, kLeft = 3, kRows = 12, kColumns = 74;
constexpr int kWarningRow = 19, kWarningRows = 4;
constexpr std::uint8_t kPanelBlock = 0x17;

platform::PicturePlace PanelPlace() {
  platform::PicturePlace place;
  place.top = kTop;
  place.left = kLeft;
  place.rows = kRows;
  place.columns = kColumns;
  place.fillAttr = kPanelBlock;
  place.warningRow = kWarningRow;
  place.warningRows = kWarningRows;
  return place;
}

}  // namespace

std::unique_ptr<JobPreview> JobPreview::FromEnvironment(const std::string& paper) {
  const char* value = std::getenv("ENVELOPE_PREVIEW");
  if (value == nullptr || *value == '\0') return nullptr;
  return std::make_unique<JobPreview>(value, paper);
}

JobPreview::JobPreview(std::string protocol, std::string media)
    : protocol_(std::move(protocol)), media_(std::move(media)) {}

void JobPreview::Show(TextScreen& screen, const EnvelopeSettings& settings, const AddressLines& lines) {
  platform::CapturePort port;
  EnvelopeRun(port).Print(settings, lines);
  std::string job = port.Take();
  if (job != job_ || !picture_) {
    job_ = std::move(job);
    picture_ = Draw(job_, screen);
  }
  if (!picture_) return;
  screen.ShowPicture(*picture_, PanelPlace());
  shown_ = true;
}

std::optional<platform::ScreenPicture> JobPreview::Draw(const std::string& job, const TextScreen& screen) {
  platform::JobPictureRequest request;
  request.job = job;
  request.media = media_;
  request.protocol = protocol_;
  request.rows = kRows;
  request.columns = kColumns;
  request.cell = screen.CellSize().value_or(platform::CellPixels{});
  request.asciiOnly = screen.PicturesInAscii();
  std::string reason;
  std::optional<platform::ScreenPicture> picture = platform::DrawJobPicture(request, reason);
  if (!picture && reason_.empty()) reason_ = std::move(reason);
  return picture;
}

void JobPreview::Remove(TextScreen& screen) {
  if (!shown_) return;
  shown_ = false;
  screen.RemovePicture();
}

}  // namespace envelope
