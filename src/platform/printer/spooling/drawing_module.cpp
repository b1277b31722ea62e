// The entry of envelope-spooling.so that draws envelopes as PDF for a print queue that takes
// PDF (envelope-cups.so asks for it only then): each envelope's PCL job read as a LaserJet
// reads it, its pages drawn with cairo, and what may print wrong kept for the end of the run.
#include <cstdlib>
#include <cstring>
#include <string>

#include "drawing/page_render.hpp"
#include "drawing/printed_pages.hpp"
#include "pcl/layout_warnings.hpp"
#include "pcl/page.hpp"
#include "platform/printer/port_table.hpp"
#include "platform/printer/spooling_module_interface.h"

struct envelope_drawing {
  envelope::pcl::Paper paper = envelope::pcl::Paper::Letter;
  envelope::pcl::LayoutWarningTally warnings;
};

namespace {

namespace pcl = envelope::pcl;

envelope_drawing* Create(int paper) {
  try {
    auto* drawing = new envelope_drawing;
    if (paper >= 0 && paper <= static_cast<int>(pcl::Paper::C5)) drawing->paper = static_cast<pcl::Paper>(paper);
    return drawing;
  } catch (...) {
    return nullptr;
  }
}

int DrawPdf(envelope_drawing* drawing, const char* job, std::size_t length, int envelope, char** pdf,
            std::size_t* pdfLength) {
  *pdf = nullptr;
  *pdfLength = 0;
  try {
    const auto pages = envelope::drawing::PrintedPages(std::string_view(job, length), drawing->paper);
    if (pages.empty()) return 0;  // no ink: a LaserJet feeds no paper for it
    for (const pcl::Page& page : pages) drawing->warnings.Add(page, envelope);  // each envelope is read on its own
    const std::string document = envelope::drawing::RenderPdf(pages);
    if (document.empty()) return -1;
    *pdf = static_cast<char*>(std::malloc(document.size()));
    if (*pdf == nullptr) return -1;
    std::memcpy(*pdf, document.data(), document.size());
    *pdfLength = document.size();
    return 0;
  } catch (...) {
    return -1;
  }
}

void FreePdf(char* pdf) { std::free(pdf); }

std::size_t Warnings(const envelope_drawing* drawing, char* buffer, std::size_t size) {
  try {
    return envelope::platform::port_table::CopyOut(drawing->warnings.Lines(""), buffer, size);
  } catch (...) {
    return envelope::platform::port_table::CopyOut({}, buffer, size);
  }
}

void Destroy(envelope_drawing* drawing) { delete drawing; }

constexpr envelope_drawing_module kTable = {ENVELOPE_SPOOLING_VERSION, Create, DrawPdf, FreePdf, Warnings, Destroy};

}  // namespace

extern "C" __attribute__((visibility("default"))) const envelope_drawing_module* envelope_drawing_table(void) {
  return &kTable;
}
