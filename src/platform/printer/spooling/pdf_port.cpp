#include "platform/printer/spooling/pdf_port.hpp"

#include <cerrno>
#include <cstring>
#include <utility>

#include "drawing/face_metrics.hpp"
#include "drawing/pdf_document.hpp"
#include "pcl/interpreter.hpp"
#include "platform/file_replace.hpp"

namespace envelope::platform {

PdfPort::PdfPort(std::string path, std::optional<std::string> media)
    : path_(std::move(path)), mediaName_(std::move(media)) {}

PdfPort::~PdfPort() = default;

PortStatus PdfPort::Fail(PortStatus status, std::string reason) {
  reason_ = std::move(reason);
  return status;
}

PortStatus PdfPort::Open() {
  pcl::Paper paper = pcl::Paper::Letter;
  if (mediaName_) {
    const auto named = pcl::PaperFromName(*mediaName_);
    if (!named) return Fail(PortStatus::Unavailable, "unknown media " + *mediaName_);
    paper = *named;
  }
  if (const int error = CheckReplaceable(path_); error != 0) return Fail(PortStatus::Unavailable, std::strerror(error));
  if (!metrics_) metrics_ = std::make_unique<drawing::FaceMetrics>();
  interpreter_ = std::make_unique<pcl::Interpreter>(paper, metrics_.get());
  return PortStatus::Ok;
}

PortStatus PdfPort::WriteByte(std::uint8_t byte) {
  if (!interpreter_) return Fail(PortStatus::IoError, std::strerror(EBADF));
  interpreter_->Feed(byte);
  return PortStatus::Ok;
}

PortStatus PdfPort::EndJob() {
  if (!interpreter_) return PortStatus::Ok;
  std::vector<pcl::Page> pages = interpreter_->Finish();
  for (const pcl::LayoutWarning& w : pcl::FindLayoutWarnings(pages)) warnings_.push_back(w);
  pages_.insert(pages_.end(), std::make_move_iterator(pages.begin()), std::make_move_iterator(pages.end()));
  return PortStatus::Ok;
}

PortStatus PdfPort::Idle() { return pages_.size() == pagesWritten_ ? PortStatus::Ok : WriteOut(); }

// The whole file, drawn page by page straight into its replacement.
PortStatus PdfPort::WriteOut() {
  FileReplacement file;
  int error = file.Begin(path_);
  if (error == 0) {
    drawing::PdfDocument document([&file, &error](std::string_view bytes) {
      error = file.Write(bytes);
      return error == 0;
    });
    for (const pcl::Page& page : pages_) {
      if (!document.AddPage(page)) break;
    }
    if (!document.Finish() && error == 0) error = ENOMEM;  // cairo's own failure
  }
  if (error == 0) error = file.Commit();
  if (error != 0) return Fail(error == ENOSPC ? PortStatus::OutOfPaper : PortStatus::IoError, std::strerror(error));
  pagesWritten_ = pages_.size();
  return PortStatus::Ok;
}

void PdfPort::Close() {
  Idle();
  interpreter_.reset();
}

std::string PdfPort::EndOfRunReport() const { return pcl::LayoutWarningLines(warnings_, ""); }

}  // namespace envelope::platform
