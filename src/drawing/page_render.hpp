// Printed pages as files: every page in one PDF document (fonts embedded as subsets, text
// extractable), or one page as a PNG picture at a resolution. The bytes are returned, so the
// caller decides where they go (a file, a print queue).
#pragma once

#include <string>
#include <vector>

#include "drawing/font_faces.hpp"
#include "pcl/page.hpp"

namespace envelope::drawing {

inline constexpr int kMinDpi = 10;
inline constexpr int kMaxDpi = 600;

// Empty when cairo fails (out of memory) or there is no page.
std::string RenderPdf(const std::vector<pcl::Page>& pages, const FontFaces& faces = DefaultFaces());

// The picture is the paper's size at `dpi` (kMinDpi..kMaxDpi), rounded to the pixel: a Letter
// page in landscape at 100 dpi is 1100 x 850. Empty when cairo fails or dpi is out of range.
std::string RenderPng(const pcl::Page& page, int dpi, const FontFaces& faces = DefaultFaces());

}  // namespace envelope::drawing
