// Glyph advances for when no drawing face is at hand: Times widths (in thousandths of an em) for
// the printable ASCII characters and the accented letters of code page 437, half an em for every
// other character (box drawing, symbols, the control-code glyphs, the letters of the other
// symbol sets that code page 437 lacks), scaled to the font's point size and rounded to the dot.
// CG Times 12 point: 'a' 22 dots, 'M' 44, '0' 25.
#pragma once

#include "pcl/page.hpp"

namespace envelope::pcl {

class DefaultGlyphMetrics : public GlyphMetrics {
 public:
  int AdvanceDots(const Font& font, std::uint8_t code) const override;
};

// The thousandths of an em the table gives for `code`.
int DefaultWidthPerMille(std::uint8_t code);

}  // namespace envelope::pcl
