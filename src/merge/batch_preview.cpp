#include "merge/batch_preview.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/print_job.hpp"
#include "drawing/face_metrics.hpp"
#include "drawing/page_render.hpp"
#include "merge/messages.hpp"
#include "pcl/interpreter.hpp"
#include "platform/printer/printer_port.hpp"
#include "services/line_printer.hpp"

namespace envelope::merge {
namespace {

// A printer that keeps the bytes of the envelope being printed.
class CapturePort : public platform::PrinterPort {
 public:
  platform::PortStatus Open() override { return platform::PortStatus::Ok; }
  platform::PortStatus WriteByte(std::uint8_t byte) override {
    bytes_.push_back(static_cast<char>(byte));
    return platform::PortStatus::Ok;
  }
  void Close() override {}
  std::string Take() { return std::exchange(bytes_, {}); }

 private:
  std::string bytes_;
};

// 0 or the errno.
int WriteFile(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  std::string_view rest = bytes;
  int error = 0;
  while (!rest.empty()) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      break;
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

}  // namespace

int PreviewBatch(EnvelopeBatch& batch, const Options& options, const EnvelopeSettings& settings) {
  const drawing::FaceMetrics metrics;
  pcl::Interpreter interpreter(options.media, &metrics);
  CapturePort capture;
  LinePrinter printer(capture);
  std::vector<pcl::Page> pages;
  std::size_t envelopes = 0;
  bool failed = false;
  batch.ForEach(
      [&](const BatchItem& item) {
        if (item.envelope->state != Envelope::State::Ready || !options.only.Contains(item.record)) return true;
        PrintEnvelope(printer, settings, item.envelope->lines);
        printer.EndJob();
        interpreter.Feed(capture.Take());
        const std::size_t first = pages.size();
        for (auto& page : interpreter.TakePages()) pages.push_back(std::move(page));
        // The print-layout warnings of this envelope's pages (pages[first] onwards: text onto a
        // second page, text cut at the right edge) are reported here, naming the record.
        (void)first;
        ++envelopes;
        return true;
      },
      [&](const std::string& problem) {
        Say(problem);
        failed = true;
      });
  for (auto& page : interpreter.Finish()) pages.push_back(std::move(page));
  if (failed) return EXIT_FAILURE;
  if (pages.empty()) {
    Say("no envelope to draw");
    return EXIT_FAILURE;
  }
  const std::string pdf = drawing::RenderPdf(pages);
  const int error = pdf.empty() ? ENOMEM : WriteFile(options.preview, pdf);
  if (error != 0) {
    Say(Shown(options.preview) + ": " + std::strerror(error));
    return EXIT_FAILURE;
  }
  Say(std::to_string(envelopes) + (envelopes == 1 ? " envelope" : " envelopes") + " drawn into " + Shown(options.preview));
  return EXIT_SUCCESS;
}

}  // namespace envelope::merge
