// The text display behind the screen model: a terminal, or nothing at all.
#pragma once

#include <optional>
#include <string_view>

#include "platform/screen_image.hpp"
#include "platform/screen_picture.hpp"

namespace envelope::platform {

class Display {
 public:
  virtual ~Display() = default;
  // Make the display show `image`. Returns when the bytes are with the terminal.
  virtual void Present(const ScreenImage& image) = 0;
  // Sound the bell at once.
  virtual void Bell() = 0;

  // A picture drawn over the shown image for a while at `place`, leaving the cursor and the
  // colours as they found them; the image itself is not changed. Nothing before the first image.
  virtual void ShowPicture(const ScreenPicture& /*picture*/, const PicturePlace& /*place*/) {}
  // Takes the picture away (also what text does not cover, such as a kitty picture) and draws
  // the last image again, whole.
  virtual void RemovePicture() {}
  // A cell of the display in pixels, where it tells.
  virtual std::optional<CellPixels> CellSize() const { return std::nullopt; }
  // Whether a picture's text may hold nothing but ASCII (the locale is not UTF-8).
  virtual bool AsciiOnly() const { return false; }
};

// The display of a run without a terminal: the model alone.
class NullDisplay final : public Display {
 public:
  void Present(const ScreenImage&) override {}
  void Bell() override {}
};

}  // namespace envelope::platform
