#include "merge/batch_preview.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "app/print_job.hpp"
#include "drawing/face_metrics.hpp"
#include "drawing/pdf_document.hpp"
#include "merge/messages.hpp"
#include "merge/next_run_view.hpp"
#include "pcl/interpreter.hpp"
#include "pcl/layout_warnings.hpp"
#include "platform/printer/capture_port.hpp"
#include "platform/printer/spooling/file_replace.hpp"
#include "services/line_printer.hpp"

namespace envelope::merge {

int PreviewBatch(EnvelopeBatch& batch, const Options& options, const EnvelopeSettings& settings) {
  // The file is drawn page by page straight into its replacement: a failure, or a batch that
  // draws nothing, leaves an earlier file as it was.
  platform::FileReplacement file;
  int error = platform::CheckReplaceable(options.preview);
  if (error == 0) error = file.Begin(options.preview);
  if (error != 0) {
    Say(Printable(options.preview) + ": " + std::strerror(error));
    return EXIT_FAILURE;
  }
  drawing::PdfDocument document([&file, &error](std::string_view bytes) {
    error = file.Write(bytes);
    return error == 0;
  });
  const drawing::FaceMetrics metrics;
  pcl::Interpreter interpreter(options.media, &metrics);
  platform::CapturePort capture;
  LinePrinter printer(capture);
  std::vector<pcl::LayoutWarning> warnings;
  std::size_t envelopes = 0;
  bool failed = false;
  const auto draw = [&](const std::vector<pcl::Page>& pages) {
    for (const auto& warning : pcl::FindLayoutWarnings(pages)) warnings.push_back(warning);
    for (const auto& page : pages) {
      if (!document.AddPage(page)) return false;
    }
    return true;
  };
  NextRunView next(batch, options, &settings);
  batch.ForEach(
      [&](const BatchItem& item) {
        if (!next.Prints(item)) return true;
        PrintEnvelope(printer, settings, item.envelope->lines);
        printer.EndJob();
        interpreter.Feed(capture.Take());
        ++envelopes;
        if (draw(interpreter.TakePages())) return true;
        failed = true;
        return false;
      },
      [&](const std::string& problem) {
        Say(problem);
        failed = true;
      });
  if (!failed && !draw(interpreter.Finish())) failed = true;
  if (!failed && !document.Finish()) failed = true;
  if (failed && error == 0 && document.Pages() > 0) error = ENOMEM;  // cairo's own failure
  if (failed) {
    if (error != 0) Say(Printable(options.preview) + ": " + std::strerror(error));
    return EXIT_FAILURE;
  }
  if (document.Pages() == 0) {
    Say("no envelope to draw");
    return EXIT_FAILURE;
  }
  if (const int commit = file.Commit(); commit != 0) {
    Say(Printable(options.preview) + ": " + std::strerror(commit));
    return EXIT_FAILURE;
  }
  // What may print wrong: drawing goes on whatever these say.
  std::fputs(pcl::LayoutWarningLines(warnings, "envelope-merge").c_str(), stderr);
  Say(std::to_string(envelopes) + (envelopes == 1 ? " envelope" : " envelopes") + " drawn into " + Printable(options.preview) + next.Counts());
  return EXIT_SUCCESS;
}

}  // namespace envelope::merge
