#include "drawing/font_faces.hpp"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>

#include "codepage/symbol_sets.hpp"

namespace envelope::drawing {
namespace {

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct ConfigDeleter {
  void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

std::string StringOf(FcPattern* pattern, const char* object) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || value == nullptr) return {};
  return reinterpret_cast<const char*>(value);
}

// Fonts fontconfig offers for `family` (regular or bold weight, upright), best match first.
template <typename Deleter>
std::unique_ptr<FcFontSet, Deleter> SortedFonts(FcConfig* config, const char* family, pcl::Weight weight) {
  Pattern pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, weight == pcl::Weight::Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  return std::unique_ptr<FcFontSet, Deleter>(FcFontSort(config, pattern.get(), FcFalse, nullptr, &result));
}

bool HasChar(FcPattern* font, char32_t cp) {
  FcCharSet* charset = nullptr;
  if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch) return false;
  return FcCharSetHasChar(charset, cp) == FcTrue;
}

bool HasInk(FT_GlyphSlot slot) {
  return slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_contours > 0;
}

const cairo_user_data_key_t kFtFaceKey{};

void DoneFtFace(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

}  // namespace

const std::vector<Substitutes>& StandardSubstitutes() {
  static const std::vector<Substitutes> substitutes = {
      {pcl::Typeface::Courier, {"Nimbus Mono PS", "Liberation Mono"}, "monospace"},
      {pcl::Typeface::CgTimes, {"Nimbus Roman", "Liberation Serif"}, "serif"},
  };
  return substitutes;
}

FontFaces::FontFaces(const std::vector<Substitutes>& substitutes) {
  // A configuration of its own, given back once the faces are chosen: the process's default one
  // would stay allocated for its whole life.
  const std::unique_ptr<FcConfig, ConfigDeleter> config(FcInitLoadConfigAndFonts());
  FT_Library library = nullptr;
  if (!config || FT_Init_FreeType(&library) != 0) return;
  library_ = library;
  for (const pcl::Weight weight : {pcl::Weight::Medium, pcl::Weight::Bold}) {
    for (const auto& entry : substitutes) {
      ResolveTypeface(config.get(), entry.typeface, weight, entry.families, entry.generic);
    }
  }
}

int FontFaces::LoadFace(const std::string& file, int index, const std::string& family) {
  for (std::size_t i = 0; i < faces_.size(); ++i) {
    if (faces_[i].file == file && faces_[i].index == index) return static_cast<int>(i);
  }
  FT_Face ftFace = nullptr;
  if (FT_New_Face(static_cast<FT_Library>(library_), file.c_str(), index, &ftFace) != 0) return -1;
  cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ftFace, FT_LOAD_NO_HINTING);
  if (cairo_font_face_set_user_data(face, &kFtFaceKey, ftFace, DoneFtFace) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(face);
    FT_Done_Face(ftFace);
    return -1;
  }
  faces_.push_back({file, index, family, face, ftFace});
  return static_cast<int>(faces_.size() - 1);
}

// The substitute is the first preferred family installed, else what fontconfig gives for the
// generic family. Each code's glyph comes from the substitute when it has one, else from the
// first font in fontconfig's order for the substitute that has it.
void FontFaces::ResolveTypeface(FcConfig* config, pcl::Typeface typeface, pcl::Weight weight,
                                const std::vector<const char*>& families, const char* generic) {
  const int slot = Slot(typeface, weight);
  std::unique_ptr<FcFontSet, FontSetDeleter> fonts;
  for (const char* family : families) {
    fonts = SortedFonts<FontSetDeleter>(config, family, weight);
    if (fonts && fonts->nfont > 0 && StringOf(fonts->fonts[0], FC_FAMILY) == family) break;
    fonts.reset();
  }
  if (!fonts) fonts = SortedFonts<FontSetDeleter>(config, generic, weight);
  if (!fonts) return;
  candidates_[slot].loaded.assign(static_cast<std::size_t>(fonts->nfont), -2);
  candidates_[slot].fonts = std::move(fonts);
  ResolveGlyphs(slot, codepage::SymbolSet::Pc8, glyphs_[slot]);
  primary_[slot] = glyphs_[slot]['A'].faceId;
}

// Each code's glyph comes from the substitute when it has one, else from the first font in
// fontconfig's order for the substitute that has it.
void FontFaces::ResolveGlyphs(int slot, codepage::SymbolSet set, Glyphs& glyphs) {
  Candidates& candidates = candidates_[slot];
  if (!candidates.fonts) return;
  FcFontSet* const fonts = candidates.fonts.get();
  auto faceAt = [&](int i) {
    if (candidates.loaded[i] == -2) {
      int index = 0;
      FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index);
      candidates.loaded[i] = LoadFace(StringOf(fonts->fonts[i], FC_FILE), index, StringOf(fonts->fonts[i], FC_FAMILY));
    }
    return candidates.loaded[i];
  };
  for (int code = 0; code < 256; ++code) {
    const char32_t cp = codepage::CharacterOf(set, static_cast<std::uint8_t>(code));
    if (cp == 0 && code != 0) continue;
    const bool inked = codepage::LeavesInk(set, static_cast<std::uint8_t>(code));
    FaceGlyph& glyph = glyphs[code];
    for (int i = 0; i < fonts->nfont; ++i) {
      if (!HasChar(fonts->fonts[i], cp)) continue;
      const int id = faceAt(i);
      if (id < 0) continue;
      const auto ftFace = static_cast<FT_Face>(faces_[id].ftFace);
      const FT_UInt index = FT_Get_Char_Index(ftFace, cp);
      if (index == 0 || FT_Load_Glyph(ftFace, index, FT_LOAD_NO_SCALE) != 0) continue;
      // A face may list a character whose glyph draws nothing: that is no glyph for a printed byte.
      if (inked && !HasInk(ftFace->glyph)) continue;
      glyph = {faces_[id].cairoFace, index, static_cast<double>(ftFace->glyph->advance.x) / ftFace->units_per_EM, id};
      break;
    }
  }
}

const FontFaces::Glyphs& FontFaces::SetGlyphs(int slot, codepage::SymbolSet set) const {
  std::unique_ptr<Glyphs>& glyphs = setGlyphs_[static_cast<std::size_t>(slot) * kSets + static_cast<std::size_t>(set)];
  if (!glyphs) {
    glyphs = std::make_unique<Glyphs>();
    // Resolving loads faces and fills the cache: work on what is logically the same constant set.
    const_cast<FontFaces*>(this)->ResolveGlyphs(slot, set, *glyphs);
  }
  return *glyphs;
}

const FontFaces& DefaultFaces() {
  static const FontFaces* const faces = new FontFaces();  // lives as long as cairo's font caches
  return *faces;
}

}  // namespace envelope::drawing
