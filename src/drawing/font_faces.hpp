// The faces that stand in for the printer's fonts: for each typeface a substitute found through
// fontconfig (Courier: Nimbus Mono PS or Liberation Mono; CG Times: Nimbus Roman or Liberation
// Serif), and for each code of a symbol set the face that draws it, a fallback face where the
// substitute lacks the glyph; each in its medium and its bold weight. PC-8's codes are resolved
// when the faces are built, another set's the first time a glyph of it is asked for; the faces
// stay loaded for the life of the process. Not for several threads at once.
#pragma once

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pcl/page.hpp"

namespace envelope::drawing {

struct FaceGlyph {
  cairo_font_face_t* face = nullptr;  // null: no installed face has the glyph
  unsigned long index = 0;            // the glyph in that face
  double advanceEm = 0;               // its advance width, in ems
  int faceId = -1;                    // which loaded face (equal ids: the same face)
};

// The families standing in for one typeface, in order of preference, then the generic family
// fontconfig falls back on when none is installed.
struct Substitutes {
  pcl::Typeface typeface;
  std::vector<const char*> families;
  const char* generic;
};

// Courier: Nimbus Mono PS, Liberation Mono; CG Times: Nimbus Roman, Liberation Serif.
const std::vector<Substitutes>& StandardSubstitutes();

class FontFaces {
 public:
  explicit FontFaces(const std::vector<Substitutes>& substitutes = StandardSubstitutes());
  FontFaces(const FontFaces&) = delete;
  FontFaces& operator=(const FontFaces&) = delete;

  const FaceGlyph& Glyph(pcl::Typeface typeface, std::uint8_t code, pcl::Weight weight = pcl::Weight::Medium) const {
    return glyphs_[Slot(typeface, weight)][code];
  }
  // The glyph of `code` in symbol set `set`.
  const FaceGlyph& Glyph(const pcl::Font& font, std::uint8_t code) const {
    if (font.symbolSet == codepage::SymbolSet::Pc8) return Glyph(font.typeface, code, font.weight);
    return SetGlyphs(Slot(font.typeface, font.weight), font.symbolSet)[code];
  }
  // The family name and file of face `faceId`, for tests and messages.
  const std::string& FamilyOf(int faceId) const { return faces_.at(faceId).family; }
  const std::string& FileOf(int faceId) const { return faces_.at(faceId).file; }
  // The substitute of `typeface` (the face of its ASCII letters).
  int PrimaryFace(pcl::Typeface typeface, pcl::Weight weight = pcl::Weight::Medium) const {
    return primary_[Slot(typeface, weight)];
  }

 private:
  struct LoadedFace {
    std::string file;
    int index = 0;
    std::string family;
    cairo_font_face_t* cairoFace = nullptr;
    void* ftFace = nullptr;  // FT_Face, owned by cairoFace
  };
  static constexpr int kSlots = 4;  // two typefaces in two weights
  static constexpr std::size_t kSets = codepage::kSymbolSetCount;
  using Glyphs = std::array<FaceGlyph, 256>;
  struct FontSetDeleter {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
  };
  // The fonts fontconfig offers for one slot, best first, and which of them are loaded.
  struct Candidates {
    std::unique_ptr<FcFontSet, FontSetDeleter> fonts;
    std::vector<int> loaded;  // face id, -1 unusable, -2 not loaded yet
  };
  static int Slot(pcl::Typeface typeface, pcl::Weight weight) {
    return (typeface == pcl::Typeface::CgTimes ? 1 : 0) + (weight == pcl::Weight::Bold ? 2 : 0);
  }
  int LoadFace(const std::string& file, int index, const std::string& family);
  void ResolveTypeface(FcConfig* config, pcl::Typeface typeface, pcl::Weight weight,
                       const std::vector<const char*>& families, const char* generic);
  void ResolveGlyphs(int slot, codepage::SymbolSet set, Glyphs& glyphs);
  const Glyphs& SetGlyphs(int slot, codepage::SymbolSet set) const;

  void* library_ = nullptr;  // FT_Library
  std::vector<LoadedFace> faces_;
  std::array<int, kSlots> primary_{-1, -1, -1, -1};
  std::array<Glyphs, kSlots> glyphs_{};
  std::array<Candidates, kSlots> candidates_;
  mutable std::array<std::unique_ptr<Glyphs>, kSlots * kSets> setGlyphs_;
};

// The process's faces, built at the first call.
const FontFaces& DefaultFaces();

}  // namespace envelope::drawing
