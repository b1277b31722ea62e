// The entry point of envelope-picture.so: the program's job drawn to fit a number of cells, the
// pages side by side, and what may print wrong. It hands back pieces and where they go within
// the picture; the program places them on its screen.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "drawing/printed_pages.hpp"
#include "pcl/layout_warnings.hpp"
#include "picture/picture_protocol.hpp"
#include "picture/terminal_picture.hpp"
#include "picture_module/job_picture_module_interface.h"

namespace {

using namespace envelope::picture;

constexpr std::size_t kMostPagesShown = 2;

struct KindRow {
  PictureProtocol protocol;
  envelope_picture_kind kind;
};
constexpr KindRow kKinds[] = {
    {PictureProtocol::Symbols, ENVELOPE_PICTURE_SYMBOLS},
    {PictureProtocol::Kitty, ENVELOPE_PICTURE_KITTY},
    {PictureProtocol::Sixels, ENVELOPE_PICTURE_SIXELS},
    {PictureProtocol::Iterm2, ENVELOPE_PICTURE_ITERM2},
};

envelope_picture_kind KindOf(PictureProtocol protocol) {
  for (const KindRow& row : kKinds) {
    if (row.protocol == protocol) return row.kind;
  }
  return ENVELOPE_PICTURE_SYMBOLS;
}

PictureProtocol Protocol(const std::string& requested, const Environment& environment) {
  if (const auto named = ProtocolFromName(requested)) return *named;
  // In the program the terminal is not asked: its answer would be read as keys.
  return ProtocolFromEnvironment(environment).value_or(PictureProtocol::Symbols);
}

struct Piece {
  std::string text;
  int row = 0;
  int column = 0;
};

// What the module keeps until release: the texts and the C view of them.
struct Drawn {
  std::vector<Piece> pieces;
  std::vector<Piece> warnings;
  std::vector<envelope_picture_piece> pieceView;
  std::vector<envelope_picture_piece> warningView;
};

// The warnings as lines, without the program's name.
std::vector<Piece> WarningLines(const std::vector<envelope::pcl::Page>& pages) {
  envelope::pcl::LayoutWarningTally warnings;
  for (const envelope::pcl::Page& page : pages) warnings.Add(page);
  const std::string text = warnings.Lines("");
  std::vector<Piece> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    lines.push_back({text.substr(start, end - start), 0, 0});
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

std::vector<envelope_picture_piece> ViewOf(const std::vector<Piece>& pieces) {
  std::vector<envelope_picture_piece> view;
  for (const Piece& p : pieces) view.push_back({p.text.data(), p.text.size(), p.row, p.column});
  return view;
}

bool DrawPicture(const envelope_picture_request& request, Drawn& drawn, envelope_picture& out) {
  const std::string media = request.media != nullptr ? request.media : "";
  const auto paper = media.empty() ? std::optional(envelope::pcl::Paper::Letter) : envelope::pcl::PaperFromName(media);
  if (!paper || request.rows < 1 || request.columns < 1) return false;
  const std::vector<envelope::pcl::Page> pages =
      envelope::drawing::PrintedPages(std::string_view(request.job, request.job_length), *paper);
  const Environment environment = ProcessEnvironment();
  const PictureProtocol protocol = Protocol(request.protocol != nullptr ? request.protocol : "", environment);
  const ColorDepth colors = ColorDepthFromEnvironment(environment);

  const std::size_t shown = std::min(pages.size(), kMostPagesShown);
  PictureArea area;
  if (request.cell_width > 0 && request.cell_height > 0) {
    area.cellWidth = request.cell_width;
    area.cellHeight = request.cell_height;
  }
  area.rows = request.rows;
  area.columns = shown > 1 ? (request.columns - 1) / 2 : request.columns;
  area.sextants = SextantsDrawn(environment);
  area.asciiOnly = request.ascii_only != 0;

  std::vector<TerminalPicture> pictures;
  for (std::size_t i = 0; i < shown; ++i) {
    pictures.push_back(DrawForTerminal(pages[i], protocol, colors, area));
    if (pictures.back().rows.empty()) return false;
  }
  // Side by side, a blank column between, each page in the middle of the height.
  int width = 0;
  int height = 0;
  for (const TerminalPicture& p : pictures) height = std::max(height, p.height);
  for (const TerminalPicture& p : pictures) {
    if (width > 0) ++width;
    const int top = (height - p.height) / 2;
    for (std::size_t r = 0; r < p.rows.size(); ++r) drawn.pieces.push_back({p.rows[r], top + static_cast<int>(r), width});
    width += p.columns;
  }
  drawn.warnings = WarningLines(pages);
  drawn.pieceView = ViewOf(drawn.pieces);
  drawn.warningView = ViewOf(drawn.warnings);
  out.kind = KindOf(protocol);
  out.rows = height;
  out.columns = width;
  out.pieces = drawn.pieceView.data();
  out.piece_count = drawn.pieceView.size();
  out.warnings = drawn.warningView.data();
  out.warning_count = drawn.warningView.size();
  return true;
}

// The C edge: the texts handed out in a picture the module keeps until release, and no
// exception (out of memory, above all) past it.
int Draw(const envelope_picture_request* request, envelope_picture* out) {
  try {
    auto drawn = std::make_unique<Drawn>();
    envelope_picture picture{};
    if (!DrawPicture(*request, *drawn, picture)) return 0;
    picture.owner = drawn.release();
    *out = picture;
    return 1;
  } catch (...) {
    return 0;
  }
}

void Release(envelope_picture* picture) {
  delete static_cast<Drawn*>(picture->owner);
  *picture = envelope_picture{};
}

constexpr envelope_picture_module kTable{ENVELOPE_PICTURE_VERSION, &Draw, &Release};

}  // namespace

extern "C" __attribute__((visibility("default"))) const envelope_picture_module* envelope_picture_table(void) {
  return &kTable;
}
