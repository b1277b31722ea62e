// A PDF document written page by page as the pages come: each page is drawn and its content
// handed to the sink at once, so the memory held is that of one page (and of the font subsets)
// however many pages the document gets. Finish() writes the fonts and the trailer.
//
// cairo writes a document in thousands of small pieces (some 17 bytes each); they are gathered
// and handed to the sink in pieces of kSinkPiece bytes, the last one at Finish().
#pragma once

#include <cairo.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "drawing/font_faces.hpp"
#include "drawing/paper_points.hpp"
#include "pcl/page.hpp"

namespace envelope::drawing {

class PdfDocument {
 public:
  // Takes the document's bytes in order: 0, or the errno of why they could not be kept (the
  // document then fails).
  using Sink = std::function<int(std::string_view bytes)>;

  explicit PdfDocument(Sink sink, const FontFaces& faces = DefaultFaces());
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  // False once cairo or the sink has failed (out of memory, a write error).
  bool AddPage(const pcl::Page& page);
  // The end of the document; false when it is not complete. A document without a page is
  // complete and empty (nothing was handed to the sink).
  bool Finish();

  int Pages() const { return pages_; }
  // Why the document failed: the sink's errno, or ENOMEM where cairo failed by itself (it fails
  // so only for want of memory); 0 while it has not.
  int Error() const;

  static constexpr std::size_t kSinkPiece = 64 * 1024;

 private:
  bool Flush();

  static cairo_status_t Write(void* closure, const unsigned char* data, unsigned int length);

  Sink sink_;
  std::string pending_;  // bytes of cairo not handed to the sink yet
  const FontFaces& faces_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  PointSize size_{};  // of the last page
  int pages_ = 0;
  bool failed_ = false;
  int sinkError_ = 0;
};

}  // namespace envelope::drawing
