/*
 * Derives the logical page from the paper's size table by swapping edges for landscape and taking
 * the inset off both sides: com10 in landscape is 2850 - 2 * 60 = 2730 dots wide.
 */
#include "pcl/logical_page.hpp"

namespace envelope::pcl {

LogicalPage LogicalPageOf(Paper paper, Orientation orientation) {
  const PaperSize& size = SizeOf(paper);
  LogicalPage page;
  if (orientation == Orientation::Landscape) {
    page.pageWidth = size.longDots;
    page.pageHeight = size.shortDots;
    page.offset = size.landscapeOffset;
  } else {
    page.pageWidth = size.shortDots;
    page.pageHeight = size.longDots;
    page.offset = size.portraitOffset;
  }
  page.width = page.pageWidth - 2 * page.offset;
  page.length = page.pageHeight;
  return page;
}

}  // namespace envelope::pcl
