// A printed page drawn for a terminal with libchafa: the escape sequences and characters that
// show it in an area of whole cells, with a graphics protocol or as coloured text symbols.
#pragma once

#include <string>
#include <vector>

#include "pcl/page.hpp"
#include "picture/picture_protocol.hpp"

namespace envelope::picture {

struct PictureArea {
  int columns = 80;     // at most this wide
  int rows = 0;         // at most this high; 0: as high as the page's proportions ask
  int cellWidth = 10;   // pixels of one cell, for the graphics protocols
  int cellHeight = 20;
  bool sextants = false;  // block sextants may be used: the terminal draws them itself
  bool asciiOnly = false;  // symbols and text in ASCII alone (a locale that is not UTF-8)
};

struct TerminalPicture {
  // Symbols: one text per row of cells (no line end, attributes reset at its end), the page's
  // printed lines written over it in cells, black on white, where they land. The graphics
  // protocols: one sequence, to be written with the cursor at the area's top left. Either way
  // the page has an edge of grey, seen on any background.
  std::vector<std::string> rows;
  int columns = 0;  // the cells it takes
  int height = 0;
};

// Empty rows when the page cannot be drawn.
TerminalPicture DrawForTerminal(const pcl::Page& page, PictureProtocol protocol, ColorDepth colors,
                                const PictureArea& area);

// "page 1 of 2, com10 (9.5 x 4.125 in)"
std::string PageCaption(const pcl::Page& page, std::size_t index, std::size_t count);

}  // namespace envelope::picture
