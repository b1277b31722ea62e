// The shortest way to move a terminal's cursor: CUP, or relative moves (CR, LF, BS, CUF, CUB,
// CUU, CUD) from a known position, or writing again what already stands in between.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace envelope::platform {

struct CursorSpot {
  int row = 1;     // 1-based terminal row
  int column = 1;  // 1-based terminal column
  friend bool operator==(const CursorSpot&, const CursorSpot&) = default;
};

// The bytes that take the cursor from `from` (nothing: not known, e.g. after the last column)
// to `to`. `rewrite`, when given, is the glyphs of the cells from `from` up to `to` on the same
// row, drawn in the current pen, which may be sent again instead of a move.
std::string CursorMove(std::optional<CursorSpot> from, CursorSpot to,
                       std::optional<std::string_view> rewrite = std::nullopt);

// The same, appended to `out`.
void AppendCursorMove(std::string& out, std::optional<CursorSpot> from, CursorSpot to,
                      std::optional<std::string_view> rewrite = std::nullopt);

// The absolute move (CUP) alone.
std::string CursorPosition(CursorSpot to);
void AppendCursorPosition(std::string& out, CursorSpot to);

}  // namespace envelope::platform
