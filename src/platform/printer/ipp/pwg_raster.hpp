// Printed pages as a PWG raster document (libcups' raster API), for a printer that takes no
// PDF: each page drawn upright on the paper at the printer's resolution, in the colour space
// it takes (sgray_8, black_1 or srgb_8).
#pragma once

#include <string>
#include <vector>

#include "pcl/page.hpp"

namespace envelope::platform {

// `media`: the PWG name of the paper the printer is sent ("na_number-10_4.125x9.5in"). Empty
// when a page cannot be drawn or the raster not written.
std::string RenderPwgRaster(const std::vector<pcl::Page>& pages, const std::string& media, int dpi,
                            const std::string& type);

}  // namespace envelope::platform
