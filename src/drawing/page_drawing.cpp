#include "drawing/page_drawing.hpp"

#include <string>
#include <vector>

#include "codepage/pc8_glyphs.hpp"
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

GlyphGroup& GroupOf(std::vector<GlyphGroup>& groups, cairo_font_face_t* face, double size) {
  for (GlyphGroup& group : groups) {
    if (group.face == face && group.size == size) return group;
  }
  groups.push_back(GlyphGroup{face, size, {}, {}, {}});
  return groups.back();
}

void AddRun(std::vector<GlyphGroup>& groups, const pcl::Run& run, const FontFaces& faces) {
  const double size = run.font.pointSize * pcl::kDotsPerInch / 72.0;
  GlyphGroup* group = nullptr;
  double x = run.x;
  for (std::size_t i = 0; i < run.text.size(); ++i) {
    const auto code = static_cast<std::uint8_t>(run.text[i]);
    const FaceGlyph& glyph = faces.Glyph(run.font.typeface, code, run.font.weight);
    if (glyph.face != nullptr && codepage::Pc8Prints(code)) {
      if (group == nullptr || glyph.face != group->face) group = &GroupOf(groups, glyph.face, size);
      const std::string utf8 = codepage::Utf8Of(codepage::Cp437Glyph(code));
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
  std::vector<GlyphGroup> groups;
  for (const pcl::Run& run : page.runs) AddRun(groups, run, faces);
  for (const GlyphGroup& group : groups) ShowGroup(cr, group);
  cairo_restore(cr);
}

}  // namespace envelope::drawing
