#include "drawing/pdf_document.hpp"

#include <cairo-pdf.h>

#include <cerrno>

#include <utility>

#include "drawing/page_drawing.hpp"
#include "drawing/paper_points.hpp"

namespace envelope::drawing {

PdfDocument::PdfDocument(Sink sink, const FontFaces& faces) : sink_(std::move(sink)), faces_(faces) {
  pending_.reserve(kSinkPiece + kSinkPiece / 4);
}

PdfDocument::~PdfDocument() {
  if (cr_ != nullptr) cairo_destroy(cr_);
  if (surface_ != nullptr) {
    failed_ = true;  // an unfinished document: what cairo still writes is of no use
    cairo_surface_finish(surface_);
    cairo_surface_destroy(surface_);
  }
}

cairo_status_t PdfDocument::Write(void* closure, const unsigned char* data, unsigned int length) {
  auto* self = static_cast<PdfDocument*>(closure);
  if (self->failed_) return CAIRO_STATUS_WRITE_ERROR;
  try {  // nothing may unwind through cairo
    self->pending_.append(reinterpret_cast<const char*>(data), length);
  } catch (...) {
    self->failed_ = true;
    return CAIRO_STATUS_NO_MEMORY;
  }
  if (self->pending_.size() >= kSinkPiece && !self->Flush()) return CAIRO_STATUS_WRITE_ERROR;
  return CAIRO_STATUS_SUCCESS;
}

bool PdfDocument::Flush() {
  if (failed_) return false;
  if (pending_.empty()) return true;
  int error = 0;
  try {
    error = sink_(pending_);
  } catch (...) {
    error = EIO;
  }
  pending_.clear();
  if (error != 0) {
    sinkError_ = error;
    failed_ = true;
  }
  return error == 0;
}

int PdfDocument::Error() const {
  if (!failed_) return 0;
  return sinkError_ != 0 ? sinkError_ : ENOMEM;
}

bool PdfDocument::AddPage(const pcl::Page& page) {
  if (failed_) return false;
  const PointSize size = PaperPoints(page.paper, page.orientation);
  if (surface_ == nullptr) {
    surface_ = cairo_pdf_surface_create_for_stream(&PdfDocument::Write, this, size.width, size.height);
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "envelope");
    cr_ = cairo_create(surface_);
  } else if (size.width != size_.width || size.height != size_.height) {
    cairo_pdf_surface_set_size(surface_, size.width, size.height);
  }
  size_ = size;
  DrawPage(cr_, page, faces_, Paper::Blank);
  cairo_show_page(cr_);
  ++pages_;
  if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) failed_ = true;
  return !failed_;
}

bool PdfDocument::Finish() {
  if (surface_ == nullptr) return !failed_;
  const bool drawn = !failed_ && cairo_status(cr_) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(std::exchange(cr_, nullptr));
  cairo_surface_finish(surface_);
  const bool written = cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS && Flush();
  cairo_surface_destroy(std::exchange(surface_, nullptr));
  failed_ = failed_ || !drawn || !written;
  return !failed_;
}

}  // namespace envelope::drawing
