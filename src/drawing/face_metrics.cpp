#include "drawing/face_metrics.hpp"

#include <cmath>

namespace envelope::drawing {

int FaceMetrics::AdvanceDots(const pcl::Font& font, std::uint8_t code) const {
  const double emDots = font.pointSize * pcl::kDotsPerInch / 72.0;
  return static_cast<int>(std::lround(faces_.Glyph(font, code).advanceEm * emDots));
}

}  // namespace envelope::drawing
