#include "drawing/page_drawing.hpp"

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "codepage/cp437.hpp"
#include "codepage/symbol_sets.hpp"
#include "drawing/paper_points.hpp"

namespace envelope::drawing {
namespace {

// The glyphs of a page that one face draws at one size, in the order of the page, with their
// characters: one cairo operation draws them all, however many runs and lines they stand in.
struct GlyphGroup {
  cairo_font_face_t* face = nullptr;
  double size = 0;  // in dots
  std::vector<cairo_glyph_t> glyphs;
  std::vector<cairo_text_cluster_t> clusters;
  std::string utf8;
};

void ShowGroup(cairo_t* cr, const GlyphGroup& group) {
  if (group.glyphs.empty()) return;
  cairo_set_font_face(cr, group.face);
  cairo_set_font_size(cr, group.size);
  cairo_show_text_glyphs(cr, group.utf8.data(), static_cast<int>(group.utf8.size()), group.glyphs.data(),
                         static_cast<int>(group.glyphs.size()), group.clusters.data(),
                         static_cast<int>(group.clusters.size()), cairo_text_cluster_flags_t{});
}

// The groups of the page being drawn: the first `used` of `all`, whose storage is kept from page
// to page.
struct PageGroups {
  std::vector<GlyphGroup> all;
  std::size_t used = 0;
};

GlyphGroup& GroupOf(PageGroups& groups, cairo_font_face_t* face, double size) {
  for (std::size_t i = 0; i < groups.used; ++i) {
    if (groups.all[i].face == face && groups.all[i].size == size) return groups.all[i];
  }
  if (groups.used == groups.all.size()) groups.all.emplace_back();
  GlyphGroup& group = groups.all[groups.used++];
  group.face = face;
  group.size = size;
  group.glyphs.clear();
  group.clusters.clear();
  group.utf8.clear();
  return group;
}

// Each code's character in UTF-8 in each symbol set, the text the PDF gives for its glyph; a
// set's table made when the set is first drawn, and only its own memory touched (the strings of
// all the sets at once are 128 KB, 32 pages to fault in).
const std::string& Utf8OfCode(codepage::SymbolSet set, std::uint8_t code) {
  using Table = std::array<std::string, 256>;
  static std::array<std::unique_ptr<Table>, codepage::kSymbolSetCount> tables;
  static std::array<std::once_flag, codepage::kSymbolSetCount> made;
  const auto i = static_cast<std::size_t>(set);
  std::call_once(made[i], [set, i] {
    auto table = std::make_unique<Table>();
    for (int c = 0; c < 256; ++c) (*table)[c] = codepage::Utf8Of(codepage::CharacterOf(set, static_cast<std::uint8_t>(c)));
    tables[i] = std::move(table);
  });
  return (*tables[i])[code];
}

void AddRun(PageGroups& groups, const pcl::Run& run, const FontFaces& faces) {
  const double size = run.font.pointSize * pcl::kDotsPerInch / 72.0;
  GlyphGroup* group = nullptr;
  double x = run.x;
  for (std::size_t i = 0; i < run.text.size(); ++i) {
    const auto code = static_cast<std::uint8_t>(run.text[i]);
    const FaceGlyph& glyph = faces.Glyph(run.font, code);
    if (glyph.face != nullptr && codepage::LeavesInk(run.font.symbolSet, code)) {
      if (group == nullptr || glyph.face != group->face) group = &GroupOf(groups, glyph.face, size);
      const std::string& utf8 = Utf8OfCode(run.font.symbolSet, code);
      group->glyphs.push_back({glyph.index, x, static_cast<double>(run.y)});
      group->clusters.push_back({static_cast<int>(utf8.size()), 1});
      group->utf8 += utf8;
    }
    if (i < run.advances.size()) x += run.advances[i];
  }
}

}  // namespace

void DrawPage(cairo_t* cr, const pcl::Page& page, const FontFaces& faces, Paper paper) {
  cairo_save(cr);
  if (paper == Paper::Paint) {
    const PointSize size = PaperPoints(page.paper, page.orientation);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 0, 0, size.width, size.height);
    cairo_fill(cr);
  }
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_scale(cr, kPointsPerDot, kPointsPerDot);
  thread_local PageGroups groups;
  groups.used = 0;
  for (const pcl::Run& run : page.runs) AddRun(groups, run, faces);
  for (std::size_t i = 0; i < groups.used; ++i) ShowGroup(cr, groups.all[i]);
  cairo_restore(cr);
}

}  // namespace envelope::drawing
