// The text display behind the screen model: a terminal, or nothing at all.
#pragma once

#include <string_view>

#include "platform/screen_image.hpp"

namespace envelope::platform {

class Display {
 public:
  virtual ~Display() = default;
  // Make the display show `image`. Returns when the bytes are with the terminal.
  virtual void Present(const ScreenImage& image) = 0;
  // Sound the bell at once.
  virtual void Bell() = 0;

  // Bytes drawn over the shown image for a while (a picture), leaving the cursor and the
  // colours as they found them; the image itself is not changed. Nothing before the first image.
  virtual void ShowOverlay(std::string_view /*bytes*/) {}
  // Takes the overlay away: `erase` is written first (it removes what text does not cover, such
  // as a kitty picture), then the last image is drawn again, whole.
  virtual void RemoveOverlay(std::string_view /*erase*/) {}
};

// The display of a run without a terminal: the model alone.
class NullDisplay final : public Display {
 public:
  void Present(const ScreenImage&) override {}
  void Bell() override {}
};

}  // namespace envelope::platform
