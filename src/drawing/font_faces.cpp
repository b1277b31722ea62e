#include "drawing/font_faces.hpp"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>

#include "codepage/symbol_sets.hpp"

namespace envelope::drawing {
namespace {

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FontSetDeleter {
  void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

std::string StringOf(FcPattern* pattern, const char* object) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || value == nullptr) return {};
  return reinterpret_cast<const char*>(value);
}

// What is asked of fontconfig for `family`: regular or bold weight, upright, scalable.
Pattern Wanted(FcConfig* config, const char* family, pcl::Weight weight) {
  Pattern pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, weight == pcl::Weight::Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  return pattern;
}

// Fonts fontconfig offers for `family`, best match first.
std::unique_ptr<FcFontSet, FontSetDeleter> SortedFonts(FcConfig* config, const char* family, pcl::Weight weight) {
  FcResult result = FcResultNoMatch;
  return std::unique_ptr<FcFontSet, FontSetDeleter>(
      FcFontSort(config, Wanted(config, family, weight).get(), FcFalse, nullptr, &result));
}

// The font fontconfig puts first for `family`, without sorting the others.
Pattern BestFont(FcConfig* config, const char* family, pcl::Weight weight) {
  FcResult result = FcResultNoMatch;
  return Pattern(FcFontMatch(config, Wanted(config, family, weight).get(), &result));
}

bool HasChar(FcPattern* font, char32_t cp) {
  FcCharSet* charset = nullptr;
  if (font == nullptr || FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch) return false;
  return FcCharSetHasChar(charset, cp) == FcTrue;
}

// The face at one unit per em, unhinted: the size cairo's PDF writer measures the glyphs of a
// font subset at. A glyph measured here for the lookup is loaded once for the lookup and the
// PDF, where a glyph loaded apart from cairo (45 k instructions for one of a CFF face) is loaded
// again by it.
cairo_scaled_font_t* EmFont(cairo_font_face_t* face) {
  cairo_matrix_t identity;
  cairo_matrix_init_identity(&identity);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_scaled_font_t* font = cairo_scaled_font_create(face, &identity, &identity, options);
  cairo_font_options_destroy(options);
  return font;
}

// Whether the glyph loads, and whether it draws anything (its ink has a width or a height).
struct GlyphLook {
  bool loads = false;
  bool inked = false;
};

GlyphLook LookAt(cairo_scaled_font_t* emFont, unsigned long index) {
  cairo_glyph_t glyph{index, 0, 0};
  cairo_text_extents_t extents{};
  cairo_scaled_font_glyph_extents(emFont, &glyph, 1, &extents);
  if (cairo_scaled_font_status(emFont) != CAIRO_STATUS_SUCCESS) return {};
  return {true, extents.width > 0 || extents.height > 0};
}

const cairo_user_data_key_t kFtFaceKey{};

// The folders and caches of the system's fonts.conf, without its rules: enough to find an
// installed family by its name.
constexpr std::string_view kFontFolders =
    "<?xml version=\"1.0\"?><fontconfig>"
    "<dir>/usr/share/fonts</dir><dir>/usr/local/share/fonts</dir><dir prefix=\"xdg\">fonts</dir>"
    "<dir>~/.fonts</dir><cachedir>/var/cache/fontconfig</cachedir>"
    "<cachedir prefix=\"xdg\">fontconfig</cachedir><cachedir>~/.fontconfig</cachedir></fontconfig>";

// Where fontconfig is configured beyond the system's rules: the environment names another
// configuration, or the administrator or the user adds one of their own (folders or rules).
bool FontconfigConfiguredElsewhere() {
  for (const char* variable : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"}) {
    if (std::getenv(variable) != nullptr) return true;
  }
  if (access("/etc/fonts/fonts.conf", R_OK) != 0 || access("/etc/fonts/local.conf", F_OK) == 0) return true;
  const char* home = std::getenv("HOME");
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string config = xdg != nullptr && *xdg != '\0' ? std::string(xdg) : home != nullptr ? std::string(home) + "/.config" : "";
  for (const std::string& path : {config + "/fontconfig/fonts.conf", config + "/fontconfig/conf.d"}) {
    if (!config.empty() && access(path.c_str(), F_OK) == 0) return true;
  }
  if (home != nullptr) {
    for (const char* name : {"/.fonts.conf", "/.fonts.conf.d"}) {
      if (access((std::string(home) + name).c_str(), F_OK) == 0) return true;
    }
  }
  return false;
}

FcConfig* FolderConfiguration() {
  if (FontconfigConfiguredElsewhere()) return nullptr;
  FcConfig* config = FcConfigCreate();
  if (config == nullptr) return nullptr;
  if (FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kFontFolders.data()), FcFalse) != FcTrue ||
      FcConfigBuildFonts(config) != FcTrue) {
    FcConfigDestroy(config);
    return nullptr;
  }
  return config;
}

void DoneFtFace(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

}  // namespace

const std::vector<Substitutes>& StandardSubstitutes() {
  static const std::vector<Substitutes> substitutes = {
      {pcl::Typeface::Courier, {"Nimbus Mono PS", "Liberation Mono"}, "monospace"},
      {pcl::Typeface::CgTimes, {"Nimbus Roman", "Liberation Serif"}, "serif"},
  };
  return substitutes;
}

FontFaces::FontFaces(const std::vector<Substitutes>& substitutes, FontLookup lookup)
    : substitutes_(substitutes), lookup_(lookup) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return;
  library_ = library;
  if (lookup_ == FontLookup::FoldersFirst) folders_ = FolderConfiguration();
}

// A configuration of its own (the process's default one would never be given back), kept for
// the typefaces and weights not asked for yet: a job uses one or two of the four.
FcConfig* FontFaces::Configuration() const {
  if (!configRead_) {
    configRead_ = true;
    config_ = FcInitLoadConfigAndFonts();
  }
  return config_;
}

// Faces handed to cairo stay with cairo's font caches; the rest is given back.
FontFaces::~FontFaces() {
  for (LoadedFace& face : faces_) cairo_scaled_font_destroy(face.emFont);
  for (SlotFonts& slot : slots_) {
    if (slot.fonts != nullptr) FcFontSetDestroy(slot.fonts);
    if (slot.primaryFont != nullptr) FcPatternDestroy(slot.primaryFont);
  }
  ReleaseConfiguration();
}

void FontFaces::ReleaseConfiguration() const {
  configRead_ = true;
  for (SlotFonts& slot : slots_) {
    if (slot.primaryFont != nullptr) FcPatternDestroy(std::exchange(slot.primaryFont, nullptr));
  }
  if (config_ != nullptr) FcConfigDestroy(std::exchange(config_, nullptr));
  if (folders_ != nullptr) FcConfigDestroy(std::exchange(folders_, nullptr));
}

int FontFaces::LoadFace(FcPattern* font) const {
  const std::string file = StringOf(font, FC_FILE);
  int index = 0;
  FcPatternGetInteger(font, FC_INDEX, 0, &index);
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
  faces_.push_back({file, index, StringOf(font, FC_FAMILY), face, ftFace, EmFont(face)});
  return static_cast<int>(faces_.size() - 1);
}

// The substitute is the first preferred family installed, else what fontconfig gives for the
// generic family.
const Substitutes* FontFaces::SubstitutesOf(int slot) const {
  const pcl::Typeface typeface = (slot & 1) != 0 ? pcl::Typeface::CgTimes : pcl::Typeface::Courier;
  const Substitutes* entry = nullptr;
  for (const Substitutes& s : substitutes_) {
    if (s.typeface == typeface) entry = &s;
  }
  return entry;
}

static pcl::Weight WeightOf(int slot) { return (slot & 2) != 0 ? pcl::Weight::Bold : pcl::Weight::Medium; }

// The face of the first preferred family installed, found through the font folders: the one
// fontconfig's whole configuration puts first for it too.
int FontFaces::FolderPrimary(int slot) const {
  SlotFonts& sorted = slots_[slot];
  if (sorted.primary != -2) return sorted.primary;
  sorted.primary = -1;
  const Substitutes* entry = SubstitutesOf(slot);
  if (entry == nullptr || folders_ == nullptr || library_ == nullptr) return -1;
  for (const char* family : entry->families) {
    Pattern font = BestFont(folders_, family, WeightOf(slot));
    if (!font || StringOf(font.get(), FC_FAMILY) != family) continue;
    sorted.primary = LoadFace(font.get());
    if (sorted.primary >= 0) sorted.primaryFont = font.release();
    break;
  }
  return sorted.primary;
}

FontFaces::SlotFonts& FontFaces::SortedSlot(int slot) const {
  SlotFonts& sorted = slots_[slot];
  if (sorted.sorted) return sorted;
  sorted.sorted = true;
  const pcl::Weight weight = WeightOf(slot);
  const Substitutes* entry = SubstitutesOf(slot);
  if (entry == nullptr || library_ == nullptr || Configuration() == nullptr) return sorted;
  std::unique_ptr<FcFontSet, FontSetDeleter> fonts;
  for (const char* family : entry->families) {
    fonts = SortedFonts(config_, family, weight);
    if (fonts && fonts->nfont > 0 && StringOf(fonts->fonts[0], FC_FAMILY) == family) break;
    fonts.reset();
  }
  if (!fonts) fonts = SortedFonts(config_, entry->generic, weight);
  if (!fonts) return sorted;
  sorted.loaded.assign(static_cast<std::size_t>(fonts->nfont), -2);
  sorted.fonts = fonts.release();
  return sorted;
}

void FontFaces::Resolve(int slot, std::uint8_t code) const {
  resolved_[slot][code] = true;
  glyphs_[slot][code] = Find(slot, codepage::SymbolSet::Pc8, code);
}

const FaceGlyph& FontFaces::SetGlyph(int slot, codepage::SymbolSet set, std::uint8_t code) const {
  std::unique_ptr<SetGlyphs>& table = setGlyphs_[static_cast<std::size_t>(slot) * kSets + static_cast<std::size_t>(set)];
  if (!table) table = std::make_unique<SetGlyphs>();
  if (!table->resolved[code]) {
    table->resolved[code] = true;
    table->glyphs[code] = Find(slot, set, code);
  }
  return table->glyphs[code];
}

// A code's glyph comes from the substitute when it has one, else from the first font in
// fontconfig's order for the substitute that has it; none for a code the set has no character for.
// The substitute's face found through the folders answers when it has the glyph; else the fonts
// in the whole configuration's order are asked.
FaceGlyph FontFaces::Find(int slot, codepage::SymbolSet set, std::uint8_t code) const {
  const char32_t cp = codepage::CharacterOf(set, code);
  if (cp == 0 && code != 0) return {};
  if (const int primary = FolderPrimary(slot); primary >= 0 && HasChar(slots_[slot].primaryFont, cp)) {
    if (FaceGlyph glyph = GlyphIn(primary, set, code, cp); glyph.face != nullptr) return glyph;
  }
  SlotFonts& sorted = SortedSlot(slot);
  if (sorted.fonts == nullptr) return {};
  for (int i = 0; i < sorted.fonts->nfont; ++i) {
    FcPattern* font = sorted.fonts->fonts[i];
    if (!HasChar(font, cp)) continue;
    if (sorted.loaded[i] == -2) sorted.loaded[i] = LoadFace(font);
    const int id = sorted.loaded[i];
    if (id < 0) continue;
    if (FaceGlyph glyph = GlyphIn(id, set, code, cp); glyph.face != nullptr) return glyph;
  }
  return {};
}

FaceGlyph FontFaces::GlyphIn(int id, codepage::SymbolSet set, std::uint8_t code, char32_t cp) const {
  const LoadedFace& face = faces_[id];
  const auto ftFace = static_cast<FT_Face>(face.ftFace);
  const FT_UInt index = FT_Get_Char_Index(ftFace, cp);
  FT_Fixed advance = 0;
  if (index == 0 || FT_Get_Advance(ftFace, index, FT_LOAD_NO_SCALE, &advance) != 0) return {};
  const GlyphLook look = LookAt(face.emFont, index);
  if (!look.loads) return {};
  // A face may list a character whose glyph draws nothing: that is no glyph for a printed byte.
  if (codepage::LeavesInk(set, code) && !look.inked) return {};
  return {face.cairoFace, index, static_cast<double>(advance) / ftFace->units_per_EM, id};
}

const FontFaces& DefaultFaces() {
  static const FontFaces* const faces = new FontFaces();  // lives as long as cairo's font caches
  // Its configuration is given back at exit: fontconfig keeps pieces of it where a leak checker
  // sees no pointer to them.
  static const struct ConfigurationAtExit {
    ~ConfigurationAtExit() { faces->ReleaseConfiguration(); }
  } atExit;
  return *faces;
}

}  // namespace envelope::drawing
