// The text screen: 25 x 80 cells, current colours, a cursor with the row-full state, the text
// window of rows 1-24 and row 25 outside it. The model is the truth; after each operation the
// display is told to show it. No file descriptor is touched here.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/byte_sink.hpp"
#include "platform/display.hpp"
#include "platform/screen_image.hpp"
#include "services/redirected_text.hpp"
#include "services/text.hpp"

namespace envelope {

inline constexpr int kRowFull = platform::kColumns + 1;  // column 81
inline constexpr int kTextWindowBottom = 24;
inline constexpr int kKeyLabelRow = 25;

class TextScreen {
 public:
  // `redirectedOutput` is standard output when it is not the console: WriteText, WriteLine and
  // Beep then go there instead of the display.
  explicit TextScreen(platform::Display& display, platform::ByteSink* redirectedOutput = nullptr);

  // The application's operations.
  void SetColors(int foreground, int background);  // fails outside 0-31 / 0-15
  void ClearScreen();
  void MoveCursor(int row, int column);  // fails outside 1-25 / 1-80, or row 25 with the labels on
  void WriteText(std::string_view text);
  void WriteLine(std::string_view text);
  void Beep();

  // Character-level writing for the keyboard service: the byte rules without the fit rule,
  // always on the display (never redirected).
  void PutBytes(std::string_view bytes);
  void PutLineEnd();
  // Like PutBytes for printable characters, but each cell keeps the attribute it had.
  void PutKeepingColours(std::string_view text);
  // Cursor placement inside the line editor (no validation: the editor computes the cells).
  void PlaceCursor(int row, int column);
  void ShowCursor(platform::CursorShape shape);
  void HideCursor();

  // A picture over the screen for a while (Display::ShowPicture); removing it draws the screen
  // again from its cells, whole.
  void ShowPicture(const platform::ScreenPicture& picture, const platform::PicturePlace& place) {
    display_.ShowPicture(picture, place);
  }
  void RemovePicture() { display_.RemovePicture(); }
  std::optional<platform::CellPixels> CellSize() const { return display_.CellSize(); }
  bool PicturesInAscii() const { return display_.AsciiOnly(); }

  // Key label line on row 25.
  void SetKeyLabelLine(bool on);  // flips the flag and draws its state on row 25
  bool KeyLabelLine() const { return keyLabelLine_; }

  // Holds presentation back until the outermost Batch ends, so a composite edit reaches the
  // display as one change. A batch made `onlyIfChanged` presents nothing unless an operation
  // ran inside it.
  class Batch {
   public:
    explicit Batch(TextScreen& screen, bool onlyIfChanged = false) : screen_(screen) {
      ++screen_.batchDepth_;
      if (!onlyIfChanged) screen_.presentHeld_ = true;
    }
    ~Batch() {
      if (--screen_.batchDepth_ == 0) screen_.EndBatch();
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    TextScreen& screen_;
  };

  // Read access.
  const platform::ScreenImage& Image() const { return image_; }
  const platform::Cell& At(int row, int column) const { return image_.At(row, column); }
  int Row() const { return image_.cursorRow; }
  int Column() const { return image_.cursorColumn; }
  std::uint8_t Attribute() const { return attribute_; }
  platform::ByteSink* RedirectedOutput() const { return redirected_; }

 private:
  void PutByte(std::uint8_t code);
  void PutGlyph(std::uint8_t code);
  void LineEnd();
  void Scroll();
  void DrawKeyLabels();
  void FillRow(int row, std::uint8_t code);
  void RedirectedWrite(std::string_view text, bool lineEnd);
  void Present();
  void EndBatch();

  platform::Display& display_;
  platform::ByteSink* redirected_;
  platform::ScreenImage image_{};
  std::uint8_t attribute_ = 7;
  bool keyLabelLine_ = false;
  int batchDepth_ = 0;
  bool presentHeld_ = false;  // an operation inside the current batch changed the model
  RedirectedText redirectedText_;  // redirected standard output: its byte rules and column
};

// A text of `count` copies of the byte `code`; fails for a negative count or a code outside 0-255.
Text RepeatChar(int count, int code);

}  // namespace envelope
