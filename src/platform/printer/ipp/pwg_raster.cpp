#include "platform/printer/ipp/pwg_raster.hpp"

#include <cups/raster.h>

#include <algorithm>
#include <memory>

#include "drawing/page_raster.hpp"

namespace envelope::platform {
namespace {

struct RasterClose {
  void operator()(cups_raster_t* raster) const { cupsRasterClose(raster); }
};

ssize_t Append(void* document, unsigned char* bytes, size_t length) {
  static_cast<std::string*>(document)->append(reinterpret_cast<const char*>(bytes), length);
  return static_cast<ssize_t>(length);
}

// One line of the page in the header's colour space, cut or padded (white) to its width.
void PackLine(const drawing::PageRaster& page, unsigned y, const cups_page_header2_t& header, std::vector<unsigned char>& line) {
  std::fill(line.begin(), line.end(), header.cupsColorSpace == CUPS_CSPACE_K ? 0x00 : 0xFF);
  if (y >= static_cast<unsigned>(page.height)) return;
  const std::uint8_t* gray = page.gray.data() + static_cast<std::size_t>(y) * page.width;
  const unsigned width = std::min(header.cupsWidth, static_cast<unsigned>(page.width));
  for (unsigned x = 0; x < width; ++x) {
    switch (header.cupsColorSpace) {
      case CUPS_CSPACE_K:  // black_1: a set bit is ink
        if (gray[x] < 128) line[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
        break;
      case CUPS_CSPACE_SRGB:
        std::fill_n(line.begin() + 3 * x, 3, gray[x]);
        break;
      default:
        line[x] = gray[x];
        break;
    }
  }
}

}  // namespace

std::string RenderPwgRaster(const std::vector<pcl::Page>& pages, const std::string& media, int dpi,
                            const std::string& type) {
  pwg_media_t* size = pwgMediaForPWG(media.c_str());
  if (size == nullptr) return {};
  std::string document;
  std::unique_ptr<cups_raster_t, RasterClose> raster(cupsRasterOpenIO(Append, &document, CUPS_RASTER_WRITE_PWG));
  if (!raster) return {};
  for (const pcl::Page& page : pages) {
    const drawing::PageRaster drawn = drawing::RenderRaster(page, dpi);
    if (drawn.gray.empty()) return {};
    cups_page_header2_t header;
    if (!cupsRasterInitPWGHeader(&header, size, type.c_str(), dpi, dpi, "one-sided", nullptr) ||
        !cupsRasterWriteHeader2(raster.get(), &header)) {
      return {};
    }
    std::vector<unsigned char> line(header.cupsBytesPerLine);
    for (unsigned y = 0; y < header.cupsHeight; ++y) {
      PackLine(drawn, y, header, line);
      if (cupsRasterWritePixels(raster.get(), line.data(), header.cupsBytesPerLine) != header.cupsBytesPerLine) return {};
    }
  }
  raster.reset();  // the last of the document is written as the raster closes
  return document;
}

}  // namespace envelope::platform
