// The text display on a terminal: each image is drawn at once, as the cells that changed.
// Nothing is written before the first image; the primary screen is used (never the alternate
// one), so what the program leaves on it stays after the end.
#pragma once

#include <optional>
#include <string>

#include "platform/display.hpp"
#include "platform/terminal/render_caps.hpp"
#include "platform/signals/signals.hpp"
#include "platform/terminal/terminal.hpp"
#include "platform/terminal/terminal_renderer.hpp"

namespace envelope::platform {

class TerminalDisplay final : public Display {
 public:
  // `restoreState`, when given, is kept up to date with RestoreSequence() for the signal handlers.
  TerminalDisplay(Terminal& terminal, const RenderCaps& caps, RestoreState* restoreState = nullptr);

  // Draws `image`; the bytes are written when it returns. A terminal smaller than 80 x 25 at the
  // first image is asked once to become 80 x 25; a size change repaints everything.
  void Present(const ScreenImage& image) override;
  void Bell() override;  // BEL to the terminal
  void ShowPicture(const ScreenPicture& picture, const PicturePlace& place) override;
  void RemovePicture() override;
  std::optional<CellPixels> CellSize() const override;
  bool AsciiOnly() const override { return !caps_.utf8; }

  // The terminal's content and size are unknown (resize, continue after a stop): reads the size
  // again and draws the last image, whole. Nothing before the first image.
  void Repaint();

  // What hands the terminal back at the end: default colours, the cursor visible in its default
  // shape at the image's cursor. Empty before the first image.
  std::string RestoreSequence() const { return renderer_.RestoreSequence(); }

 private:
  TerminalSize CurrentSize();
  void AskForFullSize();

  Terminal& terminal_;
  RenderCaps caps_;
  TerminalRenderer renderer_;
  RestoreState* restoreState_;
  std::optional<ScreenImage> last_;
  std::optional<TerminalSize> size_;  // read at the first image and after each repaint request
  unsigned restoreGeneration_ = 0;    // of the bytes last handed to restoreState_
  std::optional<PictureKind> picture_;  // the picture over the image, if one is shown
};

}  // namespace envelope::platform
