// A PDF drawn page by page straight into the replacement of a file (file_replace.hpp): the old
// file stays as it was until Commit, whatever fails on the way (a full disk, cairo out of
// memory), and a document without a page is never committed. What is held is one page.
//
//   PdfFile pdf;
//   int error = pdf.Begin(path);                 // each step: 0 or the errno of what failed
//   for (...) if (error == 0) error = pdf.AddPage(page);
//   if (error == 0) error = pdf.Commit();
//
// A write that fails gives its own errno; cairo failing by itself gives ENOMEM (PdfDocument).
#pragma once

#include <string>

#include "drawing/font_faces.hpp"
#include "drawing/pdf_document.hpp"
#include "pcl/page.hpp"
#include "platform/file_replace.hpp"

namespace envelope::platform {

// cairo takes some 300 KB for each PDF page it writes (zlib's buffers) and gives them back at the
// page's end. Where they lie at the top of the heap, glibc hands them back to the system at once
// and the next page faults them in again: 18,000 page faults for 1,000 pages, three times the
// time. A program drawing PDF pages one after another calls this once at its start, so that the
// heap keeps up to 1 MB free at its top.
void KeepPageBuffersInTheHeap();

class PdfFile {
 public:
  explicit PdfFile(const drawing::FontFaces& faces = drawing::DefaultFaces());

  int Begin(const std::string& path);
  int AddPage(const pcl::Page& page);
  // The document's end, then the file in place of the old one. With no page: EINVAL, and the
  // old file stays.
  int Commit();

  int Pages() const { return document_.Pages(); }

 private:
  FileReplacement file_;
  bool begun_ = false;
  drawing::PdfDocument document_;
};

}  // namespace envelope::platform
