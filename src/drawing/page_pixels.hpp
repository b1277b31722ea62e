// One printed page as a picture in memory, for a program that shows it itself (in a terminal):
// the paper scaled to a width in pixels, 8-bit red, green, blue and alpha per pixel, row by row.
#pragma once

#include <cstdint>
#include <vector>

#include "drawing/font_faces.hpp"
#include "pcl/page.hpp"

namespace envelope::drawing {

struct PagePixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes; empty when cairo failed
};

// `widthPixels` from 1 to 8000; the height follows the paper's proportions (at least 1).
PagePixels RenderPixels(const pcl::Page& page, int widthPixels, const FontFaces& faces = DefaultFaces());

}  // namespace envelope::drawing
