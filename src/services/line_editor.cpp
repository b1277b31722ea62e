#include "services/line_editor.hpp"

#include <algorithm>

namespace envelope {
namespace {

using platform::kColumns;

constexpr long kWindowCells = static_cast<long>(kTextWindowBottom) * kColumns;

bool IsWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

long LinearOfCursor(const TextScreen& screen) {
  return static_cast<long>(screen.Row() - 1) * kColumns + (screen.Column() - 1);
}

}  // namespace

LineEditor::LineEditor(TextScreen& screen) : screen_(screen), originLinear_(LinearOfCursor(screen)) {}

long LineEditor::LinearOf(std::size_t index) const { return originLinear_ + static_cast<long>(index); }

void LineEditor::ApplyGroup(std::string_view group) {
  if (group.empty()) return;
  const std::size_t length = text_.size();
  const std::size_t n = group.size();
  if (insert_) {
    if (length + n > kMaxLineLength) {
      screen_.Beep();
      return;
    }
    text_.insert(cursor_, group);
  } else {
    const std::size_t extra = cursor_ + n > length ? cursor_ + n - length : 0;
    if (length + extra > kMaxLineLength) {
      screen_.Beep();
      return;
    }
    text_.resize(length + extra);
    text_.replace(cursor_, n, group);
  }
  const std::size_t from = cursor_;
  cursor_ += n;
  Redraw(from, length);
}

void LineEditor::SetMode(ModeAfter mode) {
  if (mode == ModeAfter::Off) insert_ = false;
  if (mode == ModeAfter::Toggled) insert_ = !insert_;
}

void LineEditor::Act(EditAction action) {
  const std::size_t length = text_.size();
  switch (action) {
    case EditAction::Backspace:
      if (length == 0) return;
      if (cursor_ > 0) --cursor_;
      text_.erase(cursor_, 1);
      Redraw(cursor_, length);
      return;
    case EditAction::Delete:
      if (cursor_ >= length) return;
      text_.erase(cursor_, 1);
      Redraw(cursor_, length);
      return;
    case EditAction::Left:
      if (cursor_ > 0) MoveTo(cursor_ - 1);
      return;
    case EditAction::Right:
      if (cursor_ < length) {
        MoveTo(cursor_ + 1);
      } else {
        ApplyGroup(" ");
      }
      return;
    case EditAction::Home:
      MoveTo(0);
      return;
    case EditAction::End:
      MoveTo(length);
      return;
    case EditAction::WordLeft: {
      std::size_t c = cursor_;
      while (c > 0 && !IsWordCharacter(text_[c - 1])) --c;
      while (c > 0 && IsWordCharacter(text_[c - 1])) --c;
      MoveTo(c);
      return;
    }
    case EditAction::WordRight: {
      std::size_t c = cursor_;
      while (c < length && IsWordCharacter(text_[c])) ++c;
      while (c < length && !IsWordCharacter(text_[c])) ++c;
      MoveTo(c);
      return;
    }
    case EditAction::EraseToEnd:
      text_.resize(cursor_);
      Redraw(cursor_, length);
      return;
    case EditAction::EraseAll:
      text_.clear();
      cursor_ = 0;
      Redraw(0, length);
      return;
    case EditAction::Tab:
      ApplyGroup(Text(8 - cursor_ % 8, ' '));
      return;
    case EditAction::ToggleLabels:
      screen_.SetKeyLabelLine(!screen_.KeyLabelLine());
      return;
    case EditAction::Bell:
      screen_.Beep();
      return;
    default:
      return;
  }
}

void LineEditor::Redraw(std::size_t from, std::size_t oldLength) {
  TextScreen::Batch batch(screen_);
  Text echo = text_.substr(std::min(from, text_.size()));
  if (oldLength > text_.size()) echo.append(oldLength - text_.size(), ' ');
  // Cells that scrolled off the top are not drawn again.
  std::size_t skip = 0;
  if (LinearOf(from) < 0) skip = static_cast<std::size_t>(-LinearOf(from));
  if (skip < echo.size()) {
    PlaceAt(from + skip);
    const long expected = LinearOf(from + skip) + static_cast<long>(echo.size() - skip);
    screen_.PutBytes(std::string_view(echo).substr(skip));
    // The model scrolls when the echo passes row 24: the input moved up with it.
    const long actual = LinearOfCursor(screen_);
    if (expected > actual) originLinear_ -= expected - actual;
  }
  MoveTo(cursor_);
}

void LineEditor::MoveTo(std::size_t index) {
  cursor_ = index;
  PlaceCursor();
}

void LineEditor::PlaceCursor() {
  TextScreen::Batch batch(screen_);
  const long linear = LinearOf(cursor_);
  const bool atEnd = cursor_ == text_.size();
  if (linear % kColumns == 0 && cursor_ > 0 && linear >= 0) {
    // The cursor would stand in the row-full state: write the character under it again (a
    // blank at the end of the text) so that it shows at column 1 of the next row.
    const char under = atEnd ? ' ' : text_[cursor_];
    PlaceAt(cursor_);
    const long expected = linear + 1;
    screen_.PutBytes(std::string_view(&under, 1));
    const long actual = LinearOfCursor(screen_);
    if (expected > actual) originLinear_ -= expected - actual;
  }
  const long target = std::max(0L, LinearOf(cursor_));
  screen_.PlaceCursor(static_cast<int>(target / kColumns) + 1, static_cast<int>(target % kColumns) + 1);
}

void LineEditor::PlaceAt(std::size_t index) {
  const long linear = LinearOf(index);
  if (linear > 0 && (linear >= kWindowCells || (linear % kColumns == 0 && index > 0))) {
    // Column 1 of a row reached by writing: stand row-full at the end of the row above, so
    // the next character resolves it (scrolling below row 24).
    const long above = linear - 1;
    screen_.PlaceCursor(static_cast<int>(above / kColumns) + 1, kRowFull);
    return;
  }
  screen_.PlaceCursor(static_cast<int>(linear / kColumns) + 1, static_cast<int>(linear % kColumns) + 1);
}

void LineEditor::ShowCursor() {
  screen_.ShowCursor(insert_ ? platform::CursorShape::HalfBlock : platform::CursorShape::Underline);
}

}  // namespace envelope
