#include "drawing/page_raster.hpp"

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

#include "drawing/cairo_handles.hpp"
#include "drawing/page_drawing.hpp"
#include "drawing/page_render.hpp"
#include "drawing/paper_points.hpp"

namespace envelope::drawing {
PageRaster RenderRaster(const pcl::Page& page, int dpi, const FontFaces& faces) {
  PageRaster raster;
  if (dpi < kMinDpi || dpi > kMaxDpi) return raster;
  const PointSize upright = PaperPoints(page.paper, pcl::Orientation::Portrait);
  const double scale = dpi / 72.0;
  const int width = static_cast<int>(std::lround(upright.width * scale));
  const int height = static_cast<int>(std::lround(upright.height * scale));
  const Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
  {
    const Context cr(cairo_create(surface.get()));
    cairo_scale(cr.get(), scale, scale);
    if (page.orientation == pcl::Orientation::Landscape) {
      // The page's top-left corner at the paper's bottom-left, its top running up the left edge.
      cairo_translate(cr.get(), 0, upright.height);
      cairo_rotate(cr.get(), -std::numbers::pi / 2);
    }
    DrawPage(cr.get(), page, faces);
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return raster;
  }
  cairo_surface_flush(surface.get());
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return raster;
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  raster.gray.resize(static_cast<std::size_t>(width) * height);
  std::uint8_t* out = raster.gray.data();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint32_t pixel;  // native-endian 0xXXRRGGBB; the page is black on white: green will do
      std::memcpy(&pixel, data + static_cast<std::size_t>(y) * stride + 4 * x, 4);
      *out++ = static_cast<std::uint8_t>(pixel >> 8);
    }
  }
  raster.width = width;
  raster.height = height;
  raster.dpi = dpi;
  return raster;
}

}  // namespace envelope::drawing
