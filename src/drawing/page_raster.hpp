// One printed page as a printer's raster: the paper upright as it is fed (short edge across),
// at a resolution, 8-bit gray per pixel (0 black, 255 white), row by row from the paper's top.
// A landscape page is turned a quarter to the left onto the upright paper, its top along the
// paper's left edge, as a LaserJet prints it.
#pragma once

#include <cstdint>
#include <vector>

#include "drawing/font_faces.hpp"
#include "pcl/page.hpp"

namespace envelope::drawing {

struct PageRaster {
  int width = 0;   // pixels across the paper's short edge
  int height = 0;  // pixels down its long edge
  int dpi = 0;
  std::vector<std::uint8_t> gray;  // width * height bytes; empty when cairo failed
};

// `dpi` from kMinDpi to kMaxDpi (drawing/page_render.hpp); an empty raster outside.
PageRaster RenderRaster(const pcl::Page& page, int dpi, const FontFaces& faces = DefaultFaces());

}  // namespace envelope::drawing
