#include "platform/pdf_file.hpp"

#include <malloc.h>

#include <cerrno>

namespace envelope::platform {

void KeepPageBuffersInTheHeap() { ::mallopt(M_TRIM_THRESHOLD, 1 << 20); }

PdfFile::PdfFile(const drawing::FontFaces& faces)
    : document_([this](std::string_view bytes) { return file_.Write(bytes); }, faces) {}

int PdfFile::Begin(const std::string& path) {
  const int error = file_.Begin(path);
  begun_ = error == 0;
  return error;
}

int PdfFile::AddPage(const pcl::Page& page) {
  if (!begun_) return EBADF;
  return document_.AddPage(page) ? 0 : document_.Error();
}

int PdfFile::Commit() {
  if (!begun_) return EBADF;
  if (document_.Pages() == 0) return EINVAL;
  if (!document_.Finish()) return document_.Error();
  begun_ = false;
  return file_.Commit();
}

}  // namespace envelope::platform
