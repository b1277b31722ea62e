#include "platform/printer/spooling/pdf_port.hpp"

#include <cerrno>
#include <cstring>
#include <utility>

#include "drawing/face_metrics.hpp"
#include "pcl/page_pump.hpp"
#include "platform/file_replace.hpp"
#include "platform/pdf_file.hpp"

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
  pump_ = std::make_unique<pcl::PagePump>(paper, metrics_.get(), [this](const pcl::Page& page) {
    pages_.push_back(page);
    return true;
  });
  return PortStatus::Ok;
}

PortStatus PdfPort::WriteByte(std::uint8_t byte) {
  if (!pump_) return Fail(PortStatus::IoError, std::strerror(EBADF));
  pump_->Feed(byte);
  return PortStatus::Ok;
}

PortStatus PdfPort::EndJob() {
  if (pump_) pump_->Finish();
  return PortStatus::Ok;
}

PortStatus PdfPort::Idle() { return pages_.size() == pagesWritten_ ? PortStatus::Ok : WriteOut(); }

// The whole file, drawn page by page straight into its replacement.
PortStatus PdfPort::WriteOut() {
  PdfFile pdf;
  int error = pdf.Begin(path_);
  for (std::size_t i = 0; i < pages_.size() && error == 0; ++i) error = pdf.AddPage(pages_[i]);
  if (error == 0) error = pdf.Commit();
  if (error != 0) return Fail(error == ENOSPC ? PortStatus::OutOfPaper : PortStatus::IoError, std::strerror(error));
  pagesWritten_ = pages_.size();
  return PortStatus::Ok;
}

void PdfPort::Close() {
  Idle();
  if (pump_) report_ = pump_->Warnings().Lines("");
  pump_.reset();
}

std::string PdfPort::EndOfRunReport() const { return pump_ ? pump_->Warnings().Lines("") : report_; }

}  // namespace envelope::platform
