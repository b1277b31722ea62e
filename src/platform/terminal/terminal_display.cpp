#include "platform/terminal/terminal_display.hpp"

#include "platform/terminal/picture_placement.hpp"

namespace envelope::platform {

TerminalDisplay::TerminalDisplay(Terminal& terminal, const RenderCaps& caps, RestoreState* restoreState)
    : terminal_(terminal), caps_(caps), renderer_(caps), restoreState_(restoreState) {}

TerminalSize TerminalDisplay::CurrentSize() {
  if (!size_) size_ = terminal_.Size().value_or(TerminalSize{kRows, kColumns});
  return *size_;
}

void TerminalDisplay::AskForFullSize() {
  const TerminalSize size = CurrentSize();
  if (caps_.mayRequestResize && (size.rows < kRows || size.columns < kColumns)) {
    size_.reset();  // read again once the terminal has answered, or not
    terminal_.WriteAll("\x1b[8;25;80t");
  }
}

void TerminalDisplay::Present(const ScreenImage& image) {
  if (!last_) AskForFullSize();  // once
  last_ = image;
  const TerminalSize size = CurrentSize();
  terminal_.WriteAll(renderer_.Render(image, size.rows, size.columns));
  if (restoreState_ != nullptr && renderer_.RestoreGeneration() != restoreGeneration_) {
    restoreGeneration_ = renderer_.RestoreGeneration();
    restoreState_->SetRestoreBytes(renderer_.RestoreSequence());
  }
}

void TerminalDisplay::Bell() { terminal_.WriteAll("\a"); }

void TerminalDisplay::ShowPicture(const ScreenPicture& picture, const PicturePlace& place) {
  if (!last_) return;
  terminal_.WriteAll(PlacePicture(picture, place, caps_));
  picture_ = picture.kind;
}

void TerminalDisplay::RemovePicture() {
  if (!last_ || !picture_) return;
  if (const std::string_view erase = PictureErase(*picture_); !erase.empty()) terminal_.WriteAll(erase);
  picture_.reset();
  renderer_.Invalidate();
  Present(*last_);
}

std::optional<CellPixels> TerminalDisplay::CellSize() const { return terminal_.CellSize(); }

void TerminalDisplay::Repaint() {
  size_.reset();  // asked for after a resize (and a stop, which may hide one) only
  if (!last_) return;
  renderer_.Invalidate();
  Present(*last_);
}

}  // namespace envelope::platform
