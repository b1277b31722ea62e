#include "drawing/page_pixels.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "drawing/page_drawing.hpp"
#include "drawing/paper_points.hpp"

namespace envelope::drawing {

PagePixels RenderPixels(const pcl::Page& page, int widthPixels, const FontFaces& faces) {
  PagePixels pixels;
  if (widthPixels < 1 || widthPixels > 8000) return pixels;
  const PointSize size = PaperPoints(page.paper, page.orientation);
  const double scale = widthPixels / size.width;
  const int height = std::max(1, static_cast<int>(std::lround(size.height * scale)));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, widthPixels, height);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  DrawPage(cr, page, faces);
  const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  if (drawn && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    pixels.width = widthPixels;
    pixels.height = height;
    pixels.rgba.resize(static_cast<std::size_t>(widthPixels) * height * 4);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::uint8_t* out = pixels.rgba.data();
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < widthPixels; ++x) {
        std::uint32_t pixel;  // native-endian 0xXXRRGGBB
        std::memcpy(&pixel, data + static_cast<std::size_t>(y) * stride + 4 * x, 4);
        *out++ = static_cast<std::uint8_t>(pixel >> 16);
        *out++ = static_cast<std::uint8_t>(pixel >> 8);
        *out++ = static_cast<std::uint8_t>(pixel);
        *out++ = 0xFF;
      }
    }
  }
  cairo_surface_destroy(surface);
  return pixels;
}

}  // namespace envelope::drawing
