// Screen pictures as a terminal shows them where full blocks are drawn as blanks painted in the
// block's colour (the Linux console, terminals without colours): each █ of the text picture
// becomes a blank, and its colour letter the one given for a painted cell.
#pragma once

#include <string>
#include <string_view>

#include "screen_picture.hpp"

namespace envelope::test {

struct PicturePair {
  std::string text;
  std::string colours;
};

// `colours` empty: no colour picture is made. `painted`: the letter of a painted cell (e.g. '!'
// for reverse video, or a legend letter for light grey on light grey).
inline PicturePair WithPaintedBlocks(std::string_view text, std::string_view colours, char painted) {
  constexpr std::string_view kBlock = "\xe2\x96\x88";
  const Picture t = ParsePicture(text, 25, 80);
  const Picture c = colours.empty() ? Picture{} : ParsePicture(colours, 25, 80);
  PicturePair out;
  for (int r = 0; r < 25; ++r) {
    std::string row;
    std::string colourRow = c.rows.empty() ? std::string() : c.rows[r];
    const std::string& cells = t.rows[r];
    int cell = 0;
    for (std::size_t i = 0; i < cells.size(); ++cell) {
      std::size_t length = 1;
      const auto lead = static_cast<unsigned char>(cells[i]);
      if (lead >= 0xF0) length = 4; else if (lead >= 0xE0) length = 3; else if (lead >= 0xC0) length = 2;
      const std::string_view glyph(cells.data() + i, length);
      if (glyph == kBlock) {
        row += ' ';
        if (!colourRow.empty()) colourRow[cell] = painted;
      } else {
        row += glyph;
      }
      i += length;
    }
    out.text += std::to_string(r + 1) + " |" + row + "|\n";
    if (!colourRow.empty()) out.colours += std::to_string(r + 1) + " |" + colourRow + "|\n";
  }
  return out;
}

}  // namespace envelope::test
