// Fuzz target for drawing printed pages: any bytes as a print job, read by the interpreter with
// the drawing faces' widths, every page drawn into one PDF and the first as a small PNG. Drawing
// must never fail on what the interpreter places, whatever the glyphs, fonts and positions. The
// first byte chooses the paper setting and the picture's resolution.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "drawing/page_render.hpp"
#include "drawing/printed_pages.hpp"

namespace {

using envelope::pcl::Paper;

constexpr Paper kPapers[] = {Paper::Letter, Paper::A4, Paper::Com10, Paper::Monarch, Paper::DL, Paper::C5};

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "drawing_fuzz: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Paper media = kPapers[data[0] % 6];
  const int dpi = envelope::drawing::kMinDpi + data[0] / 6 % 21;  // 10..30: small pictures
  const std::string_view job(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto pages = envelope::drawing::PrintedPages(job, media);
  if (pages.empty()) return 0;
  const std::string pdf = envelope::drawing::RenderPdf(pages);
  Check(pdf.rfind("%PDF-", 0) == 0, "no PDF for printed pages");
  Check(!envelope::drawing::RenderPng(pages.front(), dpi).empty(), "no PNG for a printed page");
  return 0;
}
