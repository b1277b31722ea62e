// What the text display shows: 25 x 80 cells of (code page 437 code, attribute) and a cursor.
// The screen model owns one and hands it to a Display after every operation.
#pragma once

#include <array>
#include <cstdint>

namespace envelope::platform {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;

struct Cell {
  std::uint8_t code = 32;
  std::uint8_t attr = 7;  // bits 0-3 foreground, 4-6 background, 7 blink
  friend bool operator==(const Cell&, const Cell&) = default;
};

enum class CursorShape : std::uint8_t { Hidden, Underline, HalfBlock };

// Which cells were written since the image was last handed to a display, as a span of columns
// per row: a display may compare only those with what it shows. An image nobody tracks counts
// every cell as written.
class TouchedCells {
 public:
  bool Tracked() const { return tracked_; }
  void Track() { tracked_ = true; }
  void Touch(int row, int column) {
    auto& span = spans_[row - 1];
    if (span.first == 0 || column < span.first) span.first = static_cast<std::uint8_t>(column);
    if (column > span.last) span.last = static_cast<std::uint8_t>(column);
  }
  void TouchRow(int row) { spans_[row - 1] = {1, kColumns}; }
  void Clear() { spans_.fill({}); }
  // The columns of `row` written (first > last: none); every column when not tracked.
  int First(int row) const { return tracked_ ? (spans_[row - 1].first == 0 ? kColumns + 1 : spans_[row - 1].first) : 1; }
  int Last(int row) const { return tracked_ ? spans_[row - 1].last : kColumns; }

 private:
  struct Span {
    std::uint8_t first = 0;  // 0: nothing written
    std::uint8_t last = 0;
  };
  bool tracked_ = false;
  std::array<Span, kRows> spans_{};
};

struct ScreenImage {
  std::array<Cell, kRows * kColumns> cells{};
  TouchedCells touched;  // kept by the model that writes the cells, if it does
  int cursorRow = 1;     // 1..25
  int cursorColumn = 1;  // 1..80 (81 is the row-full state; never shown there)
  CursorShape cursor = CursorShape::Hidden;

  Cell& At(int row, int column) { return cells[(row - 1) * kColumns + (column - 1)]; }
  const Cell& At(int row, int column) const { return cells[(row - 1) * kColumns + (column - 1)]; }
};

}  // namespace envelope::platform
