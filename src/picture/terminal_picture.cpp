#include "picture/terminal_picture.hpp"

#include <chafa.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "codepage/cp437.hpp"
#include "codepage/symbol_sets.hpp"

#include "drawing/page_pixels.hpp"

namespace envelope::picture {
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

// How a colour of the canvas is selected: its packed RGB, an index of the 256, of the 16, of
// the console's 16 (the bright half of the foregrounds through bold).
enum class ColourForm { Rgb, Index256, Index16, Console };

struct DepthMode {
  ColorDepth depth;
  ChafaCanvasMode mode;
  // The glyphs every common monospace font has (the block elements: halves, quadrants, shades);
  // sextants only where the terminal draws them itself.
  ChafaSymbolTags symbols;
  ColourForm colours;
};
constexpr auto kBlocks = static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE);
const DepthMode kCanvasModes[] = {
    {ColorDepth::Direct, CHAFA_CANVAS_MODE_TRUECOLOR, kBlocks, ColourForm::Rgb},
    {ColorDepth::Indexed256, CHAFA_CANVAS_MODE_INDEXED_240, kBlocks, ColourForm::Index256},
    {ColorDepth::Indexed16, CHAFA_CANVAS_MODE_INDEXED_16, kBlocks, ColourForm::Index16},
    // The console's fonts have the half blocks of code page 437, not quadrants or sextants.
    {ColorDepth::Console16, CHAFA_CANVAS_MODE_INDEXED_16_8,
     static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_HALF | CHAFA_SYMBOL_TAG_SOLID | CHAFA_SYMBOL_TAG_SPACE),
     ColourForm::Console},
};

// The printed lines as text in cells: black on white, in the form of the depth.
struct InkForm {
  ColourForm colours;
  const char* sgr;
};
const InkForm kInk[] = {
    {ColourForm::Rgb, "\x1b[0;38;2;0;0;0;48;2;255;255;255m"},
    {ColourForm::Index256, "\x1b[0;38;5;16;48;5;231m"},
    {ColourForm::Index16, "\x1b[0;30;47m"},
};

const char* InkOf(ColourForm colours) {
  for (const InkForm& row : kInk) {
    if (row.colours == colours) return row.sgr;
  }
  return kInk[2].sgr;
}

// The SGR parameters of a canvas colour as foreground (30) or background (40); -1 is the
// terminal's own.
std::string ColourParameters(ColourForm form, int colour, bool background) {
  const int base = background ? 40 : 30;
  if (colour < 0) return std::to_string(base + 9);
  switch (form) {
    case ColourForm::Rgb:
      return std::to_string(base + 8) + ";2;" + std::to_string((colour >> 16) & 0xFF) + ";" +
             std::to_string((colour >> 8) & 0xFF) + ";" + std::to_string(colour & 0xFF);
    case ColourForm::Index256:
      return std::to_string(base + 8) + ";5;" + std::to_string(colour);
    case ColourForm::Index16:
      return std::to_string(colour < 8 ? base + colour : base + 60 + colour - 8);
    case ColourForm::Console:
      if (background) return std::to_string(base + (colour & 7));
      return (colour < 8 ? "22;" : "1;") + std::to_string(base + (colour & 7));
  }
  return std::to_string(base + 9);
}

void AppendUtf8(std::string& out, gunichar c) {
  char bytes[8];
  const int n = g_unichar_to_utf8(c, bytes);
  out.append(bytes, static_cast<std::size_t>(n));
}

// The page's printed lines as text, a row of cells each: each run of glyphs at the cell it
// starts in (after the run before it on its line and a blank, where the scale puts them
// together), cut at the page's right edge; each line at the row it prints in, or the next free
// one, so that no two lines share a row and all keep their order (lines closer together than a
// row are moved apart, those at the page's foot up as far as needed): (row, column) -> code
// page 437 character.
using TextCells = std::map<std::pair<int, int>, char32_t>;  // the character in each cell

TextCells PrintedText(const pcl::Page& page, int columns, int rows) {
  std::map<int, std::vector<const pcl::Run*>> lines;  // by baseline
  for (const pcl::Run& run : page.runs) lines[run.y].push_back(&run);
  struct Line {
    int row;
    std::vector<const pcl::Run*> runs;
  };
  std::vector<Line> placed;
  for (auto& [baseline, runs] : lines) {
    std::stable_sort(runs.begin(), runs.end(), [](const pcl::Run* a, const pcl::Run* b) { return a->x < b->x; });
    // The middle of the capitals: a third of the point size above the baseline.
    const double middle = baseline - runs.front()->font.pointSize * pcl::kDotsPerInch / 72.0 / 3.0;
    int row = std::max(0, static_cast<int>(middle * rows / page.heightDots));
    if (!placed.empty()) row = std::max(row, placed.back().row + 1);
    placed.push_back({row, runs});
  }
  for (int i = static_cast<int>(placed.size()) - 1, last = rows - 1; i >= 0; --i, --last) {
    placed[static_cast<std::size_t>(i)].row = std::min(placed[static_cast<std::size_t>(i)].row, last);
  }
  TextCells cells;
  for (const Line& line : placed) {
    if (line.row < 0) continue;  // more lines than rows
    int end = -1;  // the first free column
    for (const pcl::Run* run : line.runs) {
      int column = static_cast<int>(static_cast<long long>(run->x) * columns / page.widthDots);
      if (end >= 0) column = std::max(column, end + 1);
      for (int gap = std::max(end, 0); end >= 0 && gap < column && gap < columns; ++gap) cells[{line.row, gap}] = ' ';
      for (const char c : run->text) {
        if (column < 0 || column >= columns) break;
        // The character the byte stands for in the run's symbol set, as the page prints it.
        cells[{line.row, column}] = codepage::CharacterOf(run->font.symbolSet, static_cast<std::uint8_t>(c));
        ++column;
      }
      end = column;
    }
  }
  return cells;
}

// A grey frame two pixels wide around the page: its edge shows on a white terminal too.
void DrawEdge(drawing::PagePixels& pixels) {
  constexpr int kWidth = 2;
  constexpr std::uint8_t kGrey = 0x80;
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      if (x >= kWidth && y >= kWidth && x < pixels.width - kWidth && y < pixels.height - kWidth) continue;
      std::uint8_t* p = &pixels.rgba[(static_cast<std::size_t>(y) * pixels.width + x) * 4];
      p[0] = p[1] = p[2] = kGrey;
      p[3] = 0xFF;
    }
  }
}

// The canvas's cells as text rows, each cell in its colours, the printed text over them.
// With `asciiOnly` a character beyond ASCII is written as '?'.
std::vector<std::string> SymbolRows(ChafaCanvas* canvas, ColourForm form, int columns, int rows,
                                    const TextCells& text, bool asciiOnly) {
  std::vector<std::string> out;
  const char* ink = InkOf(form);
  for (int y = 0; y < rows; ++y) {
    std::string row;
    std::string pen;
    for (int x = 0; x < columns; ++x) {
      if (const auto letter = text.find({y, x}); letter != text.end()) {
        if (pen != ink) row += pen = ink;
        const char32_t character = letter->second == 0 ? U' ' : letter->second;
        row += asciiOnly && character >= 0x80 ? std::string("?") : codepage::Utf8Of(character);
        continue;
      }
      int fg = 0, bg = 0;
      if (form == ColourForm::Rgb) {
        chafa_canvas_get_colors_at(canvas, x, y, &fg, &bg);
      } else {
        chafa_canvas_get_raw_colors_at(canvas, x, y, &fg, &bg);
      }
      const std::string sgr =
          "\x1b[" + ColourParameters(form, fg, false) + ";" + ColourParameters(form, bg, true) + "m";
      if (sgr != pen) row += pen = sgr;
      const gunichar glyph = chafa_canvas_get_char_at(canvas, x, y);
      if (asciiOnly && glyph >= 0x80) {
        row += '?';
      } else {
        AppendUtf8(row, glyph);
      }
    }
    out.push_back(row + "\x1b[0m");
  }
  return out;
}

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
  drawing::PagePixels pixels = drawing::RenderPixels(page, widthPixels);
  if (pixels.rgba.empty()) return picture;
  DrawEdge(pixels);

  std::unique_ptr<ChafaCanvasConfig, ConfigUnref> config(chafa_canvas_config_new());
  chafa_canvas_config_set_geometry(config.get(), columns, rows);
  chafa_canvas_config_set_cell_geometry(config.get(), cellWidth, cellHeight);
  chafa_canvas_config_set_pixel_mode(config.get(), PixelModeOf(protocol));
  const DepthMode& depth = DepthModeOf(colors);
  chafa_canvas_config_set_canvas_mode(config.get(), depth.mode);
  std::unique_ptr<ChafaSymbolMap, SymbolMapUnref> map(chafa_symbol_map_new());
  ChafaSymbolTags tags = depth.symbols;
  if (area.sextants && depth.depth != ColorDepth::Console16) tags = static_cast<ChafaSymbolTags>(tags | CHAFA_SYMBOL_TAG_SEXTANT);
  if (area.asciiOnly) tags = static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_ASCII | CHAFA_SYMBOL_TAG_SPACE);
  chafa_symbol_map_add_by_tags(map.get(), tags);
  chafa_canvas_config_set_symbol_map(config.get(), map.get());
  chafa_canvas_config_set_bg_color(config.get(), 0xFFFFFF);

  std::unique_ptr<ChafaCanvas, CanvasUnref> canvas(chafa_canvas_new(config.get()));
  chafa_canvas_draw_all_pixels(canvas.get(), CHAFA_PIXEL_RGBA8_UNASSOCIATED, pixels.rgba.data(), pixels.width,
                               pixels.height, pixels.width * 4);
  picture.columns = columns;
  picture.height = rows;
  if (symbols) {
    picture.rows =
        SymbolRows(canvas.get(), depth.colours, columns, rows, PrintedText(page, columns, rows), area.asciiOnly);
    return picture;
  }
  // Every sequence chafa knows, whatever the terminal database says of TERM: the protocol is
  // already chosen.
  ChafaTermDb* db = chafa_term_db_get_default();
  std::unique_ptr<ChafaTermInfo, TermInfoUnref> info(chafa_term_db_get_fallback_info(db));
  std::unique_ptr<GString, StringFree> printed(chafa_canvas_print(canvas.get(), info.get()));
  if (!printed) return picture;
  picture.rows.emplace_back(printed->str, printed->len);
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

}  // namespace envelope::picture
