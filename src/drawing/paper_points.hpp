// The paper of a page as seen, in PostScript points: what a PDF page or a picture is sized to.
#pragma once

#include "pcl/page.hpp"

namespace envelope::drawing {

struct PointSize {
  double width = 0;
  double height = 0;
};

// The paper's edges in points (portrait: short edge across; landscape: long edge across).
PointSize PaperPoints(pcl::Paper paper, pcl::Orientation orientation);

inline constexpr double kPointsPerDot = 72.0 / pcl::kDotsPerInch;

}  // namespace envelope::drawing
