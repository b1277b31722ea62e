#include "services/text_screen.hpp"

#include <algorithm>
#include <string>

#include "services/failure.hpp"

namespace envelope {
namespace {

using platform::kColumns;

constexpr int kTabWidth = 8;
constexpr int kLabelWidth = 8;
constexpr int kLabelCount = 10;
constexpr int kMaxRepeat = 32767;  // the longest text the program can hold

[[noreturn]] void IllegalCall() { throw Failure(FailureKind::IllegalFunctionCall); }

bool IsGlyph(std::uint8_t code) {
  return code >= 32 || (code >= 1 && code <= 6) || code == 8 || (code >= 14 && code <= 27);
}

}  // namespace

TextScreen::TextScreen(platform::Display& display, platform::ByteSink* redirectedOutput)
    : display_(display), redirected_(redirectedOutput) {
  image_.touched.Track();
}

void TextScreen::SetColors(int foreground, int background) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15) IllegalCall();
  attribute_ = static_cast<std::uint8_t>((foreground % 16) + 16 * (background % 8) + (foreground >= 16 ? 128 : 0));
}

void TextScreen::ClearScreen() {
  for (int row = 1; row <= kTextWindowBottom; ++row) FillRow(row, ' ');
  if (keyLabelLine_) {
    DrawKeyLabels();
  } else {
    FillRow(kKeyLabelRow, ' ');
  }
  image_.cursorRow = 1;
  image_.cursorColumn = 1;
  Present();
}

void TextScreen::MoveCursor(int row, int column) {
  if (row < 1 || row > platform::kRows || column < 1 || column > kColumns) IllegalCall();
  if (row == kKeyLabelRow && keyLabelLine_) IllegalCall();
  image_.cursorRow = row;
  image_.cursorColumn = column;
  Present();
}

void TextScreen::WriteText(std::string_view text) {
  if (redirected_) {
    RedirectedWrite(text, false);
    return;
  }
  Batch batch(*this);
  const int room = kRowFull - image_.cursorColumn;
  if (image_.cursorColumn != 1 && static_cast<long>(text.size()) > room) LineEnd();
  for (char c : text) PutByte(static_cast<std::uint8_t>(c));
}

void TextScreen::WriteLine(std::string_view text) {
  if (redirected_) {
    RedirectedWrite(text, true);
    return;
  }
  Batch batch(*this);
  WriteText(text);
  LineEnd();
}

void TextScreen::Beep() {
  if (redirected_) {
    redirected_->Write("\a");
  } else {
    display_.Bell();
  }
}

void TextScreen::PutBytes(std::string_view bytes) {
  Batch batch(*this);
  for (char c : bytes) PutByte(static_cast<std::uint8_t>(c));
}

void TextScreen::PutLineEnd() {
  LineEnd();
  Present();
}

void TextScreen::PutKeepingColours(std::string_view text) {
  for (char c : text) {
    if (image_.cursorColumn == kRowFull) LineEnd();
    image_.At(image_.cursorRow, image_.cursorColumn).code = static_cast<std::uint8_t>(c);
    image_.touched.Touch(image_.cursorRow, image_.cursorColumn);
    ++image_.cursorColumn;
  }
  Present();
}

void TextScreen::PlaceCursor(int row, int column) {
  image_.cursorRow = row;
  image_.cursorColumn = column;
  Present();
}

void TextScreen::ShowCursor(platform::CursorShape shape) {
  image_.cursor = shape;
  Present();
}

void TextScreen::HideCursor() {
  image_.cursor = platform::CursorShape::Hidden;
  Present();
}

void TextScreen::SetKeyLabelLine(bool on) {
  keyLabelLine_ = on;
  if (on) {
    DrawKeyLabels();
  } else {
    FillRow(kKeyLabelRow, ' ');
  }
  Present();
}

void TextScreen::PutByte(std::uint8_t code) {
  if (IsGlyph(code)) {
    PutGlyph(code);
    return;
  }
  int& row = image_.cursorRow;
  int& column = image_.cursorColumn;
  switch (code) {
    case 0:
      break;
    case 7:
      Beep();
      break;
    case 9:
      do {
        PutGlyph(' ');
      } while ((column - 1) % kTabWidth != 0);
      break;
    case 10:
    case 13:
      LineEnd();
      break;
    case 11:
      row = 1;
      column = 1;
      break;
    case 12:
      ClearScreen();
      break;
    case 28:
      if (column < kColumns) {
        ++column;
      } else if (row < kTextWindowBottom) {
        ++row;
        column = 1;
      }
      break;
    case 29:
      if (column > 1) {
        --column;
      } else if (row >= 2 && row <= kTextWindowBottom) {
        --row;
        column = kColumns;
      }
      break;
    case 30:
      if (row >= 2 && row <= kTextWindowBottom) --row;
      break;
    case 31:
      if (row < kTextWindowBottom) ++row;
      break;
    default:
      break;
  }
}

void TextScreen::PutGlyph(std::uint8_t code) {
  if (image_.cursorColumn == kRowFull) LineEnd();
  image_.At(image_.cursorRow, image_.cursorColumn) = {code, attribute_};
  image_.touched.Touch(image_.cursorRow, image_.cursorColumn);
  ++image_.cursorColumn;
}

void TextScreen::LineEnd() {
  image_.cursorColumn = 1;
  if (image_.cursorRow >= kTextWindowBottom) {
    image_.cursorRow = kTextWindowBottom;
    Scroll();
  } else {
    ++image_.cursorRow;
  }
}

void TextScreen::Scroll() {
  auto& cells = image_.cells;
  std::copy(cells.begin() + kColumns, cells.begin() + kTextWindowBottom * kColumns, cells.begin());
  for (int row = 1; row < kTextWindowBottom; ++row) image_.touched.TouchRow(row);
  FillRow(kTextWindowBottom, ' ');
}

void TextScreen::FillRow(int row, std::uint8_t code) {
  for (int column = 1; column <= kColumns; ++column) image_.At(row, column) = {code, attribute_};
  image_.touched.TouchRow(row);
}

void TextScreen::DrawKeyLabels() {
  FillRow(kKeyLabelRow, ' ');
  for (int k = 1; k <= kLabelCount; ++k) {
    const std::string number = std::to_string(k);
    const int start = kLabelWidth * (k - 1) + 1;
    for (std::size_t i = 0; i < number.size(); ++i) {
      image_.At(kKeyLabelRow, start + static_cast<int>(i)).code = static_cast<std::uint8_t>(number[i]);
    }
  }
}

void TextScreen::RedirectedWrite(std::string_view text, bool lineEnd) {
  std::string out;
  const int column = redirectedText_.Column();
  const int room = std::max(0, kRowFull - column);
  if (column != 1 && static_cast<long>(text.size()) > room) redirectedText_.EndLine(out);
  redirectedText_.Append(out, text);
  if (lineEnd) redirectedText_.EndLine(out);
  redirected_->Write(out);
}

void TextScreen::Present() {
  if (batchDepth_ == 0) {
    display_.Present(image_);
    image_.touched.Clear();
  } else {
    presentHeld_ = true;
  }
}

void TextScreen::EndBatch() {
  if (!presentHeld_) return;
  presentHeld_ = false;
  display_.Present(image_);
  image_.touched.Clear();
}

Text RepeatChar(int count, int code) {
  if (count < 0 || count > kMaxRepeat || code < 0 || code > 255) IllegalCall();
  return Text(static_cast<std::size_t>(count), static_cast<char>(code));
}

}  // namespace envelope
