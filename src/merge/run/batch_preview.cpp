#include "merge/run/batch_preview.hpp"

#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "job/envelope_run.hpp"
#include "drawing/face_metrics.hpp"
#include "merge/command_line/messages.hpp"
#include "merge/run/next_run_view.hpp"
#include "merge/run/warning_places.hpp"
#include "pcl/page_pump.hpp"
#include "platform/pdf_file.hpp"
#include "platform/printer/capture_port.hpp"
#include "platform/file_replace.hpp"

namespace envelope::merge {

int PreviewBatch(EnvelopeBatch& batch, const Options& options, const EnvelopeSettings& settings) {
  // The file is drawn page by page straight into its replacement: a failure, or a batch that
  // draws nothing, leaves an earlier file as it was.
  platform::PdfFile pdf;
  int error = platform::CheckReplaceable(options.preview);
  if (error == 0) error = pdf.Begin(options.preview);
  if (error != 0) {
    Say(Printable(options.preview) + ": " + std::strerror(error));
    return EXIT_FAILURE;
  }
  const drawing::FaceMetrics metrics;
  pcl::PagePump pump(options.media, &metrics, [&](const pcl::Page& page) {
    error = pdf.AddPage(page);
    return error == 0;
  });
  platform::CapturePort capture;
  EnvelopeRun run(capture);
  std::size_t envelopes = 0;
  WarningPlaces places;
  bool failed = false;
  NextRunView next(batch, options, &settings);
  batch.ForEach(
      [&](const BatchItem& item) {
        if (!next.Prints(item)) return true;
        pump.TellAsEnvelope(places.Add(item));
        run.Print(settings, batch.JobOf(*item.envelope));
        ++envelopes;
        if (pump.Feed(capture.Take())) return true;
        failed = true;
        return false;
      },
      [&](const std::string& problem) {
        Say(problem);
        failed = true;
      });
  if (!failed && !pump.Finish()) failed = true;
  if (!failed && pdf.Pages() == 0) {
    Say("no envelope to draw");
    return EXIT_FAILURE;
  }
  if (!failed) error = pdf.Commit();
  if (failed || error != 0) {
    if (error != 0) Say(Printable(options.preview) + ": " + std::strerror(error));
    return EXIT_FAILURE;
  }
  // What may print wrong: drawing goes on whatever these say.
  SayLines(places.Named(pump.Warnings().Lines("")));
  Say(std::to_string(envelopes) + (envelopes == 1 ? " envelope" : " envelopes") + " drawn into " + Printable(options.preview) + next.Counts());
  return EXIT_SUCCESS;
}

}  // namespace envelope::merge
