#include "drawing/page_render.hpp"

#include <cmath>
#include <memory>

#include "drawing/cairo_handles.hpp"
#include "drawing/page_drawing.hpp"
#include "drawing/pdf_document.hpp"
#include "drawing/paper_points.hpp"

namespace envelope::drawing {
namespace {


cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string RenderPdf(const std::vector<pcl::Page>& pages, const FontFaces& faces) {
  std::string pdf;
  PdfDocument document(
      [&pdf](std::string_view bytes) {
        pdf.append(bytes);
        return 0;
      },
      faces);
  for (const pcl::Page& page : pages) {
    if (!document.AddPage(page)) return {};
  }
  if (!document.Finish()) return {};
  return pdf;
}

std::string RenderPng(const pcl::Page& page, int dpi, const FontFaces& faces) {
  if (dpi < kMinDpi || dpi > kMaxDpi) return {};
  const PointSize size = PaperPoints(page.paper, page.orientation);
  const double pixelsPerPoint = dpi / 72.0;
  const int width = static_cast<int>(std::lround(size.width * pixelsPerPoint));
  const int height = static_cast<int>(std::lround(size.height * pixelsPerPoint));
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
  Context cr(cairo_create(surface.get()));
  cairo_scale(cr.get(), pixelsPerPoint, pixelsPerPoint);
  DrawPage(cr.get(), page, faces);
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return {};
  cr.reset();
  std::string png;
  if (cairo_surface_write_to_png_stream(surface.get(), AppendBytes, &png) != CAIRO_STATUS_SUCCESS) return {};
  return png;
}

}  // namespace envelope::drawing
