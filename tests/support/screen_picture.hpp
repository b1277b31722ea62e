// Whole-screen checks against pictures written like this:
//
//   constexpr std::string_view kText = R"(
//       ....+....1....+....2 ... ....8
//    1 |HP Laser Jet ...               |
//    2 |...                            |
//   ...)";
//   constexpr std::string_view kColours = R"(
//     1-5 |BBBBBBBB...|
//       6 |BBWWWWBB...|
//    7-25 |BBBBBBBB...|)";
//
// Every line holding a '|' is a row: its cells stand between the first and the last '|', one
// character each. Before the first '|' may stand the row number or a range of rows ("12-16")
// that the line stands for; without one, a line is the row after the previous line's. Lines
// without a '|' (rulers, blank lines) are skipped. A picture covers every row of the screen.
#pragma once

#include <gtest/gtest.h>

#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "pty_session.hpp"
#include "vt_screen.hpp"

namespace envelope::test {

struct Picture {
  std::vector<std::string> rows;  // UTF-8, one string per row
  std::string error;              // why the literal is not a picture of rows x cols; empty if it is
};
Picture ParsePicture(std::string_view literal, int rows, int cols);

// Compares the screen with a text picture and a colour picture (letters from `legend`, see
// VtScreen::ColourRows); an empty picture is not compared. A full block of the picture matches a
// blank painted in the block's colour (they look the same). On a difference the message shows
// expected and actual side by side with the differing rows marked.
::testing::AssertionResult ScreenMatches(const VtScreen& screen, std::string_view text, std::string_view colours,
                                         const Legend& legend = StandardLegend());

// Waits until the program's screen matches both pictures; a test failure at the caller's line
// when it does not within `timeout`.
void ExpectScreen(PtySession& session, std::string_view text, std::string_view colours,
                  const Legend& legend = StandardLegend(), Duration timeout = kDefaultTimeout,
                  std::source_location where = std::source_location::current());

}  // namespace envelope::test
