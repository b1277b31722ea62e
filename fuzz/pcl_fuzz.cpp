// Fuzz target for the PCL interpreter: any bytes as a print job. The pages must not depend on
// how the bytes are chunked, every page holds marks, glyphs stay on the page, and the output is
// bounded by the input (no more glyphs than bytes, no more pages than glyphs). The first byte
// chooses the paper setting and where the stream is cut for the chunked read. Read through the
// page pump, the same pages come out one at a time, and its warnings stay a few lines.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "pcl/interpreter.hpp"
#include "pcl/page_pump.hpp"

namespace {

using envelope::pcl::Interpreter;
using envelope::pcl::Page;
using envelope::pcl::Paper;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "pcl_fuzz: %s\n", what);
    std::abort();
  }
}

void CheckPages(const std::vector<Page>& pages, std::size_t inputSize) {
  std::size_t glyphs = 0;
  for (const Page& page : pages) {
    Check(!page.runs.empty(), "a page without marks was emitted");
    for (const auto& run : page.runs) {
      Check(!run.text.empty(), "an empty run");
      Check(run.text.size() == run.advances.size(), "one advance per glyph");
      Check(run.x >= 0 && run.x <= page.widthDots, "run starts off the page across");
      Check(run.y >= 0 && run.y <= page.heightDots, "run stands off the page down");
      for (const int advance : run.advances) Check(advance >= 0, "negative advance");
      glyphs += run.text.size();
    }
  }
  Check(glyphs <= inputSize, "more glyphs than input bytes");
  Check(pages.size() <= glyphs, "more pages than glyphs");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const Paper media = static_cast<Paper>(data[0] % 6);
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::vector<Page> whole = envelope::pcl::InterpretPcl(bytes, media);
  CheckPages(whole, bytes.size());

  // The same bytes in pieces of 1 to 8 bytes, taking the pages as they complete.
  Interpreter chunked(media);
  std::vector<Page> pages;
  const std::size_t step = 1 + (data[0] >> 5);
  for (std::size_t at = 0; at < bytes.size(); at += step) {
    chunked.Feed(bytes.substr(at, step));
    for (Page& page : chunked.TakePages()) pages.push_back(std::move(page));
  }
  for (Page& page : chunked.Finish()) pages.push_back(std::move(page));
  Check(pages == whole, "the pages depend on the chunking");

  // Through the pump, in the same pieces: each page handed on as it is ejected, the same pages,
  // and the warnings a few lines however many the job gives.
  std::vector<Page> pumped;
  envelope::pcl::PagePump pump(media, nullptr, [&](const Page& page) {
    pumped.push_back(page);
    return true;
  });
  for (std::size_t at = 0; at < bytes.size(); at += step) pump.Feed(bytes.substr(at, step));
  pump.Finish();
  Check(pumped == whole, "the pump hands on other pages");
  Check(pump.Pages() == static_cast<long>(whole.size()), "the pump miscounts its pages");
  const std::string lines = pump.Warnings().Lines("");
  const auto count = static_cast<std::size_t>(std::count(lines.begin(), lines.end(), '\n'));
  // The first of each kind, a count of each, a settings file for each paper and typeface.
  Check(count <= 2 * envelope::pcl::LayoutWarningTally::kToldInFull + 2 + 12, "the warnings grow with the job");
  return 0;
}
