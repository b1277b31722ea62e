/*
 * Checks a table of cursor moves against the exact bytes expected, choosing among absolute
 * addressing, relative moves, control characters and rewriting the cells passed over.
 */
#include "platform/terminal/cursor_moves.hpp"

#include <gtest/gtest.h>

namespace envelope::platform {
namespace {

TEST(CursorMoves, TakesTheShortestForm) {
  struct Case {
    // Empty when the position is unknown, which leaves only absolute addressing.
    std::optional<CursorSpot> from;
    CursorSpot to;
    // The text of the cells from one spot to the other. It is used only when shorter in bytes:
    // "ab" takes 2 against 4 for a relative move, while four block characters take 12 against 4.
    std::optional<std::string_view> rewrite;
    std::string want;
  };
  const Case cases[] = {
      {std::nullopt, {1, 1}, {}, "\x1b[H"},
      {std::nullopt, {12, 1}, {}, "\x1b[12H"},
      {std::nullopt, {12, 34}, {}, "\x1b[12;34H"},
      {CursorSpot{12, 34}, {12, 34}, {}, ""},
      {CursorSpot{5, 10}, {5, 11}, {}, "\x1b[C"},
      {CursorSpot{5, 10}, {5, 30}, {}, "\x1b[20C"},
      {CursorSpot{5, 10}, {5, 8}, {}, "\b\b"},
      {CursorSpot{5, 40}, {5, 1}, {}, "\r"},
      {CursorSpot{5, 40}, {6, 1}, {}, "\n\r"},
      {CursorSpot{5, 40}, {6, 40}, {}, "\n"},
      {CursorSpot{5, 40}, {3, 40}, {}, "\x1b[2A"},
      {CursorSpot{5, 40}, {6, 2}, {}, "\n\r\x1b[C"},
      {CursorSpot{5, 40}, {6, 3}, {}, "\x1b[6;3H"},  // as short as the relative move
      {CursorSpot{5, 10}, {5, 12}, "ab", "ab"},            // writing the two cells again is shorter
      {CursorSpot{5, 10}, {5, 14}, "\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88", "\x1b[4C"},
      {CursorSpot{1, 80}, {25, 80}, {}, "\x1b[24B"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CursorMove(c.from, c.to, c.rewrite), c.want) << c.to.row << "," << c.to.column;
  }
}

}  // namespace
}  // namespace envelope::platform
