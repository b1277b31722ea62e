// A virtual printer: reads the job as a LaserJet does and keeps the printed pages of the run.
// The file at PATH is written with every page of the envelopes finished so far when the program
// is about to wait for the user (Idle) and at the end (Close), in one step each time: a viewer
// opened on it never sees half a file, and a scripted run of many envelopes writes it once.
// Nothing is created before the first byte; then an unknown paper name or a PATH that cannot be
// replaced is unavailable. Write failures: a full disk is out of paper, anything else an I/O
// error; the previous PDF stays.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pcl/page.hpp"
#include "platform/printer/printer_port.hpp"

namespace envelope::drawing {
class FaceMetrics;
}
namespace envelope::pcl {
class PagePump;
}

namespace envelope::platform {

class PdfPort : public PrinterPort {
 public:
  // `media`: the paper's name (letter, a4, com10, monarch, dl, c5), Letter when not given.
  PdfPort(std::string path, std::optional<std::string> media);
  ~PdfPort() override;

  PortStatus Open() override;
  PortStatus WriteByte(std::uint8_t byte) override;  // no system call: the byte is read here
  PortStatus EndJob() override;                      // keeps the envelope's pages
  PortStatus Idle() override;                        // writes the file when it has new pages
  void Close() override;                             // the same; a failure here goes unreported

  std::string Describe() const override { return "pdf:" + path_; }
  std::string Reason() const override { return reason_; }
  // What may print wrong on the envelopes of the run (pcl/layout_warnings.hpp).
  std::string EndOfRunReport() const override;

 private:
  PortStatus Fail(PortStatus status, std::string reason);
  PortStatus WriteOut();

  std::string path_;
  std::optional<std::string> mediaName_;
  std::unique_ptr<drawing::FaceMetrics> metrics_;  // the fonts are loaded at Open()
  std::unique_ptr<pcl::PagePump> pump_;            // from Open() to Close()
  std::vector<pcl::Page> pages_;                   // every finished page of the run
  std::size_t pagesWritten_ = 0;                   // how many of them the file holds
  std::string reason_;
  std::string report_;  // what may print wrong, kept at Close()
};

}  // namespace envelope::platform
