// Draws one printed page on a cairo context whose user space is the page in points: white
// paper, each run's glyphs in black at its position, in the faces standing in for its font.
// The glyphs carry their characters, so the text of a PDF page can be extracted. The glyphs of
// one face and size are drawn in one operation, whatever runs and lines they stand in: a PDF
// page costs per operation far more than per glyph.
#pragma once

#include <cairo.h>

#include <cstdint>

#include "drawing/font_faces.hpp"
#include "pcl/page.hpp"

namespace envelope::drawing {

// Paint: the paper is painted white first (an image); Blank: the surface is blank paper already
// (a PDF page), and only the glyphs are drawn.
enum class Paper : std::uint8_t { Paint, Blank };

void DrawPage(cairo_t* cr, const pcl::Page& page, const FontFaces& faces = DefaultFaces(), Paper paper = Paper::Paint);

}  // namespace envelope::drawing
