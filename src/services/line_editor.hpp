// The line editor of ReadLine: the text being typed, its cursor and mode, and the echo of every
// change on the text screen from the input's first cell on.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/keys/key_event.hpp"
#include "services/editor_keys.hpp"
#include "services/text.hpp"
#include "services/text_screen.hpp"

namespace envelope {

inline constexpr std::size_t kMaxLineLength = 255;
inline constexpr std::size_t kMaxGroup = 16;

class LineEditor {
 public:
  // The input starts at the screen cursor.
  explicit LineEditor(TextScreen& screen);

  // Applies a group of printable characters at the cursor as one change (bell and no change
  // when it would make the text longer than 255).
  void ApplyGroup(std::string_view group);
  // Does the action of a key that is not typed (the pending group must have been applied).
  void Act(EditAction action);
  void SetMode(ModeAfter mode);

  // Shows the cursor at the insertion point in the shape of the mode.
  void ShowCursor();
  // Puts the screen cursor on the insertion point (for the break message).
  void PlaceCursor();

  const Text& GetText() const { return text_; }
  std::size_t CursorIndex() const { return cursor_; }

 private:
  void Redraw(std::size_t from, std::size_t oldLength);
  void MoveTo(std::size_t index);
  void PlaceAt(std::size_t index);
  long LinearOf(std::size_t index) const;

  TextScreen& screen_;
  Text text_;
  std::size_t cursor_ = 0;
  bool insert_ = false;
  long originLinear_;  // (row - 1) * 80 + (column - 1) of the first input cell; may go negative
};

}  // namespace envelope
