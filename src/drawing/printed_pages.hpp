// A whole PCL job read as a LaserJet reads it, its proportional text placed with the widths of
// the faces it is drawn in: the pages to hand to RenderPdf or RenderPng.
#pragma once

#include <string_view>
#include <vector>

#include "pcl/page.hpp"

namespace envelope::drawing {

std::vector<pcl::Page> PrintedPages(std::string_view job, pcl::Paper media = pcl::Paper::Letter);

}  // namespace envelope::drawing
