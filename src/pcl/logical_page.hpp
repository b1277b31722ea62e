// Where the logical page (the area the PCL cursor moves in) lies on the paper for each
// orientation: it touches the top and bottom edges of the page as seen and is inset by the
// paper's offset at the left and right.
#pragma once

#include "pcl/page.hpp"

namespace envelope::pcl {

struct LogicalPage {
  int offset = 0;      // from the left edge of the page as seen to the logical page
  int width = 0;       // of the logical page
  int length = 0;      // of the logical page, the height of the page as seen
  int pageWidth = 0;   // of the page as seen
  int pageHeight = 0;
};

LogicalPage LogicalPageOf(Paper paper, Orientation orientation);

}  // namespace envelope::pcl
