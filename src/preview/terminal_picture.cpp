#include "preview/terminal_picture.hpp"

#include <chafa.h>

#include <algorithm>
#include <memory>

#include "drawing/page_pixels.hpp"

namespace envelope::preview {
namespace {

struct ConfigUnref {
  void operator()(ChafaCanvasConfig* c) const { chafa_canvas_config_unref(c); }
};
struct CanvasUnref {
  void operator()(ChafaCanvas* c) const { chafa_canvas_unref(c); }
};
struct SymbolMapUnref {
  void operator()(ChafaSymbolMap* m) const { chafa_symbol_map_unref(m); }
};
struct TermInfoUnref {
  void operator()(ChafaTermInfo* t) const { chafa_term_info_unref(t); }
};
struct StringFree {
  void operator()(GString* s) const { g_string_free(s, TRUE); }
};

struct ProtocolMode {
  PictureProtocol protocol;
  ChafaPixelMode mode;
};
const ProtocolMode kPixelModes[] = {
    {PictureProtocol::Kitty, CHAFA_PIXEL_MODE_KITTY},
    {PictureProtocol::Sixels, CHAFA_PIXEL_MODE_SIXELS},
    {PictureProtocol::Iterm2, CHAFA_PIXEL_MODE_ITERM2},
    {PictureProtocol::Symbols, CHAFA_PIXEL_MODE_SYMBOLS},
};

struct DepthMode {
  ColorDepth depth;
  ChafaCanvasMode mode;
  ChafaSymbolTags symbols;  // the glyphs the terminal's font can be trusted to have
};
const DepthMode kCanvasModes[] = {
    {ColorDepth::Direct, CHAFA_CANVAS_MODE_TRUECOLOR,
     static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SEXTANT | CHAFA_SYMBOL_TAG_SPACE)},
    {ColorDepth::Indexed256, CHAFA_CANVAS_MODE_INDEXED_240,
     static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SEXTANT | CHAFA_SYMBOL_TAG_SPACE)},
    {ColorDepth::Indexed16, CHAFA_CANVAS_MODE_INDEXED_16,
     static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SEXTANT | CHAFA_SYMBOL_TAG_SPACE)},
    // The console's fonts have the half blocks of code page 437, not quadrants or sextants.
    {ColorDepth::Console16, CHAFA_CANVAS_MODE_INDEXED_16_8,
     static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_HALF | CHAFA_SYMBOL_TAG_SOLID | CHAFA_SYMBOL_TAG_SPACE)},
};

ChafaPixelMode PixelModeOf(PictureProtocol protocol) {
  for (const ProtocolMode& row : kPixelModes) {
    if (row.protocol == protocol) return row.mode;
  }
  return CHAFA_PIXEL_MODE_SYMBOLS;
}

const DepthMode& DepthModeOf(ColorDepth depth) {
  for (const DepthMode& row : kCanvasModes) {
    if (row.depth == depth) return row;
  }
  return kCanvasModes[2];
}

struct PaperCaption {
  pcl::Paper paper;
  const char* size;  // as the paper is seen in landscape
};
const PaperCaption kPaperSizes[] = {
    {pcl::Paper::Letter, "11 x 8.5 in"},       {pcl::Paper::A4, "297 x 210 mm"},
    {pcl::Paper::Com10, "9.5 x 4.125 in"},     {pcl::Paper::Monarch, "7.5 x 3.875 in"},
    {pcl::Paper::DL, "220 x 110 mm"},          {pcl::Paper::C5, "229 x 162 mm"},
};
const PaperCaption kPortraitSizes[] = {
    {pcl::Paper::Letter, "8.5 x 11 in"},       {pcl::Paper::A4, "210 x 297 mm"},
    {pcl::Paper::Com10, "4.125 x 9.5 in"},     {pcl::Paper::Monarch, "3.875 x 7.5 in"},
    {pcl::Paper::DL, "110 x 220 mm"},          {pcl::Paper::C5, "162 x 229 mm"},
};

}  // namespace

TerminalPicture DrawForTerminal(const pcl::Page& page, PictureProtocol protocol, ColorDepth colors,
                                const PictureArea& area) {
  TerminalPicture picture;
  if (area.columns < 1 || page.widthDots <= 0 || page.heightDots <= 0) return picture;
  const bool symbols = protocol == PictureProtocol::Symbols;
  const int cellWidth = std::max(1, area.cellWidth);
  const int cellHeight = std::max(1, area.cellHeight);
  // The cells the page takes: as wide as allowed, unless the height limit says less.
  int columns = area.columns;
  int rows = static_cast<int>(static_cast<long long>(columns) * cellWidth * page.heightDots /
                              (static_cast<long long>(page.widthDots) * cellHeight));
  if (area.rows > 0 && rows > area.rows) {
    rows = area.rows;
    columns = static_cast<int>(static_cast<long long>(rows) * cellHeight * page.widthDots /
                               (static_cast<long long>(page.heightDots) * cellWidth));
  }
  columns = std::clamp(columns, 1, area.columns);
  rows = std::max(rows, 1);

  // Pixels enough for the cells: the protocols show them as they are; symbols sample them.
  const int widthPixels = std::min(8000, symbols ? columns * 8 : columns * cellWidth);
  const drawing::PagePixels pixels = drawing::RenderPixels(page, widthPixels);
  if (pixels.rgba.empty()) return picture;

  std::unique_ptr<ChafaCanvasConfig, ConfigUnref> config(chafa_canvas_config_new());
  chafa_canvas_config_set_geometry(config.get(), columns, rows);
  chafa_canvas_config_set_cell_geometry(config.get(), cellWidth, cellHeight);
  chafa_canvas_config_set_pixel_mode(config.get(), PixelModeOf(protocol));
  const DepthMode& depth = DepthModeOf(colors);
  chafa_canvas_config_set_canvas_mode(config.get(), depth.mode);
  std::unique_ptr<ChafaSymbolMap, SymbolMapUnref> map(chafa_symbol_map_new());
  chafa_symbol_map_add_by_tags(map.get(), depth.symbols);
  chafa_canvas_config_set_symbol_map(config.get(), map.get());
  chafa_canvas_config_set_bg_color(config.get(), 0xFFFFFF);

  std::unique_ptr<ChafaCanvas, CanvasUnref> canvas(chafa_canvas_new(config.get()));
  chafa_canvas_draw_all_pixels(canvas.get(), CHAFA_PIXEL_RGBA8_UNASSOCIATED, pixels.rgba.data(), pixels.width,
                               pixels.height, pixels.width * 4);
  // Every sequence chafa knows, whatever the terminal database says of TERM: the protocol is
  // already chosen.
  ChafaTermDb* db = chafa_term_db_get_default();
  std::unique_ptr<ChafaTermInfo, TermInfoUnref> info(chafa_term_db_get_fallback_info(db));
  std::unique_ptr<GString, StringFree> printed(chafa_canvas_print(canvas.get(), info.get()));
  if (!printed) return picture;
  const std::string text(printed->str, printed->len);
  picture.columns = columns;
  picture.height = rows;
  if (!symbols) {
    picture.rows.push_back(text);
    return picture;
  }
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    std::string row = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!row.empty()) picture.rows.push_back(row + "\x1b[0m");
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return picture;
}

std::string PageCaption(const pcl::Page& page, std::size_t index, std::size_t count) {
  const auto& sizes = page.orientation == pcl::Orientation::Landscape ? kPaperSizes : kPortraitSizes;
  const char* size = "";
  for (const PaperCaption& row : sizes) {
    if (row.paper == page.paper) size = row.size;
  }
  return "page " + std::to_string(index + 1) + " of " + std::to_string(count) + ", " + pcl::SizeOf(page.paper).name +
         " (" + size + ")";
}

}  // namespace envelope::preview
