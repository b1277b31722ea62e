// The text display behind the screen model: a terminal, or nothing at all.
#pragma once

#include "platform/screen_image.hpp"

namespace envelope::platform {

class Display {
 public:
  virtual ~Display() = default;
  // Make the display show `image`. Returns when the bytes are with the terminal.
  virtual void Present(const ScreenImage& image) = 0;
  // Sound the bell at once.
  virtual void Bell() = 0;
};

// The display of a run without a terminal: the model alone.
class NullDisplay final : public Display {
 public:
  void Present(const ScreenImage&) override {}
  void Bell() override {}
};

}  // namespace envelope::platform
