#include "screen_picture.hpp"

#include <chrono>
#include <cstdio>
#include <map>
#include <optional>

namespace envelope::test {
namespace {

std::vector<std::string_view> Utf8Cells(std::string_view text) {
  std::vector<std::string_view> cells;
  std::size_t start = 0;
  for (std::size_t i = 1; i <= text.size(); ++i) {
    if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      cells.push_back(text.substr(start, i - start));
      start = i;
    }
  }
  return cells;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::optional<int> Number(std::string_view s) {
  if (s.empty() || s.size() > 4) return std::nullopt;
  int n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

// The rows a line's label names: "" the next row, "7" row 7, "12-16" rows 12 to 16.
std::optional<std::pair<int, int>> LabelRows(std::string_view label, int next) {
  label = Trim(label);
  if (label.empty()) return std::pair{next, next};
  const auto dash = label.find('-');
  const auto first = Number(Trim(label.substr(0, dash)));
  const auto last = dash == std::string_view::npos ? first : Number(Trim(label.substr(dash + 1)));
  if (!first || !last || *last < *first) return std::nullopt;
  return std::pair{*first, *last};
}

std::string SideBySide(const char* title, const std::vector<std::string>& expected,
                       const std::vector<std::string>& actual) {
  std::string out = std::string(title) + " (expected left, actual right; * marks a differing row):\n";
  for (std::size_t r = 0; r < expected.size() && r < actual.size(); ++r) {
    const bool differs = expected[r] != actual[r];
    char label[32];
    std::snprintf(label, sizeof label, "%3zu%c |", r + 1, differs ? '*' : ' ');
    out += label + expected[r] + "|  |" + actual[r] + "|";
    if (differs) {
      const auto e = Utf8Cells(expected[r]);
      const auto a = Utf8Cells(actual[r]);
      std::size_t col = 0;
      while (col < e.size() && col < a.size() && e[col] == a[col]) ++col;
      out += "  from column " + std::to_string(col + 1);
    }
    out += "\n";
  }
  return out;
}

// Adds the comparison of one picture to `failure`; false if it differs.
bool Compare(const char* title, std::string_view literal, const std::vector<std::string>& actual, int cols,
             std::string& failure) {
  if (literal.empty()) return true;
  const Picture expected = ParsePicture(literal, static_cast<int>(actual.size()), cols);
  if (!expected.error.empty()) {
    failure += std::string("the ") + title + " picture is malformed: " + expected.error + "\n";
    return false;
  }
  if (expected.rows == actual) return true;
  failure += SideBySide(title, expected.rows, actual);
  return false;
}

constexpr std::string_view kFullBlock = "\xe2\x96\x88";

// A full block and a blank painted in the block's colour look the same: where the picture has a
// block and the screen such a blank, the screen's cell is read as the picture's. Without a colour
// picture any blank painted in a colour of its own counts.
void ReadPaintedBlocks(const VtScreen& screen, std::string_view text, std::string_view colours, const Legend& legend,
                       std::vector<std::string>& textRows, std::vector<std::string>& colourRows) {
  if (text.empty()) return;
  const Picture wantText = ParsePicture(text, screen.Rows(), screen.Cols());
  const Picture wantColours = colours.empty() ? Picture{} : ParsePicture(colours, screen.Rows(), screen.Cols());
  if (!wantText.error.empty() || !wantColours.error.empty()) return;
  std::map<char, Colours> byLetter;
  for (const auto& [pair, letter] : legend) byLetter[letter] = pair;
  for (int row = 1; row <= screen.Rows(); ++row) {
    const auto want = Utf8Cells(wantText.rows[row - 1]);
    auto got = Utf8Cells(textRows[row - 1]);
    std::string rebuilt;
    bool changed = false;
    for (int col = 1; col <= screen.Cols() && col <= static_cast<int>(got.size()); ++col) {
      std::string_view cell = got[col - 1];
      if (col <= static_cast<int>(want.size()) && want[col - 1] == kFullBlock && cell == " ") {
        const Cell shown = screen.CellAt(row, col);
        const char letter = wantColours.rows.empty() ? 0 : wantColours.rows[row - 1][col - 1];
        const auto colour = byLetter.find(letter);
        const bool painted = shown.colours.bg != kDefaultColour && !shown.reverse &&
                             (letter == 0 || (colour != byLetter.end() && colour->second.fg == shown.colours.bg));
        if (painted) {
          cell = kFullBlock;
          changed = true;
          if (letter != 0) colourRows[row - 1][col - 1] = letter;
        }
      }
      rebuilt += cell;
    }
    if (changed) textRows[row - 1] = rebuilt;
  }
}

}  // namespace

Picture ParsePicture(std::string_view literal, int rows, int cols) {
  Picture picture;
  picture.rows.assign(static_cast<std::size_t>(rows), std::string());
  std::vector<bool> given(static_cast<std::size_t>(rows), false);
  int next = 1;
  int lineNumber = 0;
  auto fail = [&](const std::string& why) {
    picture.error = "line " + std::to_string(lineNumber) + ": " + why;
    return picture;
  };
  while (!literal.empty()) {
    const auto end = literal.find('\n');
    const std::string_view line = literal.substr(0, end);
    literal.remove_prefix(end == std::string_view::npos ? literal.size() : end + 1);
    ++lineNumber;
    const auto open = line.find('|');
    if (open == std::string_view::npos) continue;
    const auto close = line.rfind('|');
    if (close == open) return fail("no closing '|'");
    const std::string_view content = line.substr(open + 1, close - open - 1);
    const auto range = LabelRows(line.substr(0, open), next);
    if (!range) return fail("\"" + std::string(line.substr(0, open)) + "\" is no row number or range");
    if (range->first < 1 || range->second > rows) return fail("row outside 1-" + std::to_string(rows));
    const auto width = Utf8Cells(content).size();
    if (width != static_cast<std::size_t>(cols)) {
      return fail(std::to_string(width) + " cells between the bars, not " + std::to_string(cols));
    }
    for (int r = range->first; r <= range->second; ++r) {
      if (given[r - 1]) return fail("row " + std::to_string(r) + " given twice");
      given[r - 1] = true;
      picture.rows[r - 1] = std::string(content);
    }
    next = range->second + 1;
  }
  for (int r = 1; r <= rows; ++r) {
    if (!given[r - 1]) {
      picture.error = "row " + std::to_string(r) + " is missing";
      break;
    }
  }
  return picture;
}

::testing::AssertionResult ScreenMatches(const VtScreen& screen, std::string_view text, std::string_view colours,
                                         const Legend& legend) {
  std::string failure;
  std::vector<std::string> textRows = screen.TextRows();
  std::vector<std::string> colourRows = screen.ColourRows(legend);
  ReadPaintedBlocks(screen, text, colours, legend, textRows, colourRows);
  const bool textSame = Compare("text", text, textRows, screen.Cols(), failure);
  const bool coloursSame = Compare("colours", colours, colourRows, screen.Cols(), failure);
  if (textSame && coloursSame) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the screen differs from the picture\n"
                                       << failure << "cursor at " << screen.CursorRow() << ","
                                       << screen.CursorCol() << (screen.CursorVisible() ? ", visible" : ", hidden")
                                       << "; colour letters '-' default colour, '?' not in the legend, '!' reverse";
}

void ExpectScreen(PtySession& session, std::string_view text, std::string_view colours, const Legend& legend,
                  Duration timeout, std::source_location where) {
  for (const std::string_view literal : {text, colours}) {
    const Picture picture = ParsePicture(literal, session.Screen().Rows(), session.Screen().Cols());
    if (!literal.empty() && !picture.error.empty()) {
      ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << "malformed picture: " << picture.error;
      return;
    }
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto result = ScreenMatches(session.Screen(), text, colours, legend);
    if (result) return;
    const bool settled = !session.IsRunning() && !session.Pump(Duration{0});
    if (settled || std::chrono::steady_clock::now() >= deadline) {
      ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << result.message();
      return;
    }
    session.Pump(Duration{20});
  }
}

}  // namespace envelope::test
