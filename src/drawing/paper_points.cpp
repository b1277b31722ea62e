#include "drawing/paper_points.hpp"

#include <utility>

namespace envelope::drawing {
namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

struct PaperEdges {
  pcl::Paper paper;
  double shortEdge;  // points
  double longEdge;
};

constexpr PaperEdges kPapers[] = {
    {pcl::Paper::Letter, 8.5 * 72, 11 * 72},
    {pcl::Paper::A4, 210 * kPointsPerMm, 297 * kPointsPerMm},
    {pcl::Paper::Com10, 4.125 * 72, 9.5 * 72},
    {pcl::Paper::Monarch, 3.875 * 72, 7.5 * 72},
    {pcl::Paper::DL, 110 * kPointsPerMm, 220 * kPointsPerMm},
    {pcl::Paper::C5, 162 * kPointsPerMm, 229 * kPointsPerMm},
};

}  // namespace

PointSize PaperPoints(pcl::Paper paper, pcl::Orientation orientation) {
  PointSize size{kPapers[0].shortEdge, kPapers[0].longEdge};
  for (const auto& entry : kPapers) {
    if (entry.paper == paper) size = {entry.shortEdge, entry.longEdge};
  }
  if (orientation == pcl::Orientation::Landscape) std::swap(size.width, size.height);
  return size;
}

}  // namespace envelope::drawing
