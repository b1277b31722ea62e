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

struct ScreenImage {
  std::array<Cell, kRows * kColumns> cells{};
  int cursorRow = 1;     // 1..25
  int cursorColumn = 1;  // 1..80 (81 is the row-full state; never shown there)
  CursorShape cursor = CursorShape::Hidden;

  Cell& At(int row, int column) { return cells[(row - 1) * kColumns + (column - 1)]; }
  const Cell& At(int row, int column) const { return cells[(row - 1) * kColumns + (column - 1)]; }
};

}  // namespace envelope::platform
