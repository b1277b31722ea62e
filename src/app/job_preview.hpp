// The job shown as it will print while "OK to Print Y/N" is asked, when the user opts in with
// ENVELOPE_PREVIEW (1, or symbols, sixel, kitty to choose how it is drawn): the envelope's panel
// above the question shows the pages the printer's paper will get (media= of LPT1, else Letter),
// scaled to fill it, and below them what may print wrong; nothing of the fields or the typed
// text stays beside the picture. After the answer the screen is drawn again from its cells.
// Without the variable nothing is done at all.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "job/address_lines.hpp"
#include "job/envelope_settings.hpp"
#include "platform/job_picture.hpp"
#include "services/text_screen.hpp"

namespace envelope {

class JobPreview {
 public:
  // Null when ENVELOPE_PREVIEW is not set (or empty). `paper`: the printer's (EnvelopeRun's
  // Paper()), empty for Letter.
  static std::unique_ptr<JobPreview> FromEnvironment(const std::string& paper);

  JobPreview(std::string protocol, std::string media);

  // Draws the picture over the screen; nothing when it cannot be drawn.
  void Show(TextScreen& screen, const EnvelopeSettings& settings, const AddressLines& lines);
  // Takes it away again, if it was shown.
  void Remove(TextScreen& screen);
  // Why a picture was not shown (the module missing or refused, the job not drawn); empty when
  // every one was. Said after the run, once the terminal is handed back.
  const std::string& Reason() const { return reason_; }

 private:
  std::optional<platform::ScreenPicture> Draw(const std::string& job, const TextScreen& screen);

  std::string protocol_;
  std::string media_;
  bool shown_ = false;
  std::string job_;  // the job last drawn, and its picture: asked again, the same is shown
  std::optional<platform::ScreenPicture> picture_;
  std::string reason_;
};

}  // namespace envelope
