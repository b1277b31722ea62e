// The glyph widths the interpreter places proportional text with: each glyph's advance in the
// face that draws it, at the font's height, rounded to the dot.
#pragma once

#include "drawing/font_faces.hpp"
#include "pcl/page.hpp"

namespace envelope::drawing {

class FaceMetrics : public pcl::GlyphMetrics {
 public:
  explicit FaceMetrics(const FontFaces& faces = DefaultFaces()) : faces_(faces) {}
  int AdvanceDots(const pcl::Font& font, std::uint8_t code) const override;

 private:
  const FontFaces& faces_;
};

}  // namespace envelope::drawing
