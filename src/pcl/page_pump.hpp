// Reads PCL bytes and hands each page on as soon as the printer would eject it, gathering the
// warnings about how the job lands on the paper on the way: what is held at any time is the
// page being read and a few warnings, however long the job or however many pages it prints.
//
//   PagePump pump(Paper::Com10, &metrics, [&](const Page& page) { return pdf.AddPage(page) == 0; });
//   pump.Feed(bytes);   // as often as the bytes come; false once the sink has refused a page
//   pump.Finish();      // the end of the job: its last page
//   std::string lines = pump.Warnings().Lines("envelope-preview");
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "pcl/interpreter.hpp"
#include "pcl/layout_warnings.hpp"
#include "pcl/page.hpp"

namespace envelope::pcl {

class PagePump {
 public:
  // False: stop. No page is handed on after it, and Feed and Finish return false from then on.
  using Sink = std::function<bool(const Page& page)>;

  // `metrics` as for the Interpreter; it must outlive the pump.
  PagePump(Paper media, const GlyphMetrics* metrics, Sink sink);
  PagePump(const PagePump&) = delete;
  PagePump& operator=(const PagePump&) = delete;

  bool Feed(std::string_view bytes);
  bool Feed(std::uint8_t byte);
  // The end of a job: an unfinished command is dropped and the page that holds marks ejected.
  // Feeding may go on with the next job (the printer's state carries over, as for a run).
  bool Finish();

  bool Stopped() const { return stopped_; }
  long Pages() const { return pages_; }  // handed on
  const LayoutWarningTally& Warnings() const { return warnings_; }

  // Each page's warnings told as of this envelope from now on (0: the page's own count), for a
  // port that reads every envelope with a fresh printer state.
  void TellAsEnvelope(int envelope) { envelope_ = envelope; }

 private:
  void HandOn(Page&& page);

  Interpreter interpreter_;
  Sink sink_;
  LayoutWarningTally warnings_;
  long pages_ = 0;
  int envelope_ = 0;
  bool stopped_ = false;
};

}  // namespace envelope::pcl
