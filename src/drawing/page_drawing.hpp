// Draws one printed page on a cairo context whose user space is the page in points: white
// paper, each run's glyphs in black at its position, in the faces standing in for its font.
// The glyphs carry their characters, so the text of a PDF page can be extracted.
#pragma once

#include <cairo.h>

#include "drawing/font_faces.hpp"
#include "pcl/page.hpp"

namespace envelope::drawing {

void DrawPage(cairo_t* cr, const pcl::Page& page, const FontFaces& faces = DefaultFaces());

}  // namespace envelope::drawing
