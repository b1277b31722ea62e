// Where the text screen's output goes, for tests: a display that counts what reaches it, and a
// redirected standard output that keeps every byte.
#pragma once

#include <string>
#include <string_view>

#include "platform/byte_sink.hpp"
#include "platform/display.hpp"
#include "platform/screen_image.hpp"

namespace envelope::test {

class CountingDisplay : public platform::Display {
 public:
  void Present(const platform::ScreenImage& image) override {
    ++presents;
    if (image.cursor != platform::CursorShape::Hidden) ++cursorShown;
  }
  void Bell() override { ++bells; }
  int presents = 0;
  int cursorShown = 0;  // presents with the cursor visible
  int bells = 0;
};

class StringSink : public platform::ByteSink {
 public:
  void Write(std::string_view bytes) override { out += bytes; }
  std::string out;
};

}  // namespace envelope::test
