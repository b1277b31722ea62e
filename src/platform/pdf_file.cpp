#include "platform/pdf_file.hpp"

#include <malloc.h>

#include <cerrno>

namespace envelope::platform {

void KeepPageBuffersInTheHeap() { ::mallopt(M_TRIM_THRESHOLD, 1 << 20); }

PdfFile::PdfFile(const drawing::FontFaces& faces)
    : document_(
          [this](std::string_view bytes) {
            writeError_ = file_.Write(bytes);
            return writeError_ == 0;
          },
          faces) {}

int PdfFile::Failure() const { return writeError_ != 0 ? writeError_ : ENOMEM; }

int PdfFile::Begin(const std::string& path) {
  const int error = file_.Begin(path);
  begun_ = error == 0;
  return error;
}

int PdfFile::AddPage(const pcl::Page& page) {
  if (!begun_) return EBADF;
  return document_.AddPage(page) ? 0 : Failure();
}

int PdfFile::Commit() {
  if (!begun_) return EBADF;
  if (document_.Pages() == 0) return EINVAL;
  if (!document_.Finish()) return Failure();
  begun_ = false;
  return file_.Commit();
}

}  // namespace envelope::platform
