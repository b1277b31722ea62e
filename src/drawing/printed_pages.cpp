#include "drawing/printed_pages.hpp"

#include "drawing/face_metrics.hpp"
#include "pcl/interpreter.hpp"

namespace envelope::drawing {

std::vector<pcl::Page> PrintedPages(std::string_view job, pcl::Paper media) {
  const FaceMetrics metrics;
  return pcl::InterpretPcl(job, media, &metrics);
}

}  // namespace envelope::drawing
