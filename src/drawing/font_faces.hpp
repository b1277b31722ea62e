// The faces that stand in for the printer's fonts: for each typeface a substitute found through
// fontconfig (Courier: Nimbus Mono PS or Liberation Mono; CG Times: Nimbus Roman or Liberation
// Serif), and for each code of a symbol set (PC-8, or another the job selects) the face that
// draws it, a fallback face where the substitute lacks the glyph; each in its medium and its bold
// weight. Built once; the faces stay loaded for the life of the process. Not for several threads
// at once.
//
// A typeface's fonts are sorted, and a code's glyph looked up, when they are first asked for: a
// job draws a few dozen of the 1,024 glyphs, and looking up one costs as much as drawing a page.
// The substitute itself is found through a configuration holding only the system's font folders
// and caches (0.5 ms where reading the whole system configuration takes 3 ms); the system's whole
// configuration is read only for a glyph the substitute lacks, or where the user or the
// environment configures fontconfig, and then decides as before.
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

// How the substitutes are found: first through the font folders alone, or always through the
// system's whole configuration.
enum class FontLookup { FoldersFirst, SystemConfiguration };

class FontFaces {
 public:
  explicit FontFaces(const std::vector<Substitutes>& substitutes = StandardSubstitutes(),
                     FontLookup lookup = FontLookup::FoldersFirst);
  FontFaces(const FontFaces&) = delete;
  FontFaces& operator=(const FontFaces&) = delete;

  ~FontFaces();

  // Gives fontconfig's configurations and patterns back; glyphs not looked up yet then have no
  // face. At the end of the process, for the faces that live as long as it.
  void ReleaseConfiguration() const;

  const FaceGlyph& Glyph(pcl::Typeface typeface, std::uint8_t code, pcl::Weight weight = pcl::Weight::Medium) const {
    const int slot = Slot(typeface, weight);
    if (!resolved_[slot][code]) Resolve(slot, code);
    return glyphs_[slot][code];
  }
  // The glyph of `code` in the font's symbol set.
  const FaceGlyph& Glyph(const pcl::Font& font, std::uint8_t code) const {
    if (font.symbolSet == codepage::SymbolSet::Pc8) return Glyph(font.typeface, code, font.weight);
    return SetGlyph(Slot(font.typeface, font.weight), font.symbolSet, code);
  }
  // The family name and file of face `faceId`, for tests and messages.
  const std::string& FamilyOf(int faceId) const { return faces_.at(faceId).family; }
  const std::string& FileOf(int faceId) const { return faces_.at(faceId).file; }
  // The substitute of `typeface` (the face of its ASCII letters).
  int PrimaryFace(pcl::Typeface typeface, pcl::Weight weight = pcl::Weight::Medium) const {
    return Glyph(typeface, 'A', weight).faceId;
  }

 private:
  struct LoadedFace {
    std::string file;
    int index = 0;
    std::string family;
    cairo_font_face_t* cairoFace = nullptr;
    void* ftFace = nullptr;  // FT_Face, owned by cairoFace
    cairo_scaled_font_t* emFont = nullptr;  // cairoFace at one unit per em, unhinted
  };
  static constexpr int kSlots = 4;  // two typefaces in two weights
  static int Slot(pcl::Typeface typeface, pcl::Weight weight) {
    return (typeface == pcl::Typeface::CgTimes ? 1 : 0) + (weight == pcl::Weight::Bold ? 2 : 0);
  }
  // The fonts fontconfig offers for one slot, best first, and which of them are loaded.
  struct SlotFonts {
    int primary = -2;  // the substitute's face found through the folders: -1 none, -2 not looked for
    FcPattern* primaryFont = nullptr;  // its font, for the characters fontconfig says it has
    bool sorted = false;
    FcFontSet* fonts = nullptr;
    std::vector<int> loaded;  // per font: the face id, -1 when it failed, -2 not loaded yet
  };
  // The glyphs of one slot in a symbol set other than PC-8, made when the set is first drawn.
  struct SetGlyphs {
    std::array<bool, 256> resolved{};
    std::array<FaceGlyph, 256> glyphs{};
  };
  static constexpr std::size_t kSets = codepage::kSymbolSetCount;
  int LoadFace(FcPattern* font) const;  // the face of a font fontconfig gave, loaded once
  const Substitutes* SubstitutesOf(int slot) const;
  FcConfig* Configuration() const;
  int FolderPrimary(int slot) const;
  FaceGlyph GlyphIn(int id, codepage::SymbolSet set, std::uint8_t code, char32_t cp) const;
  SlotFonts& SortedSlot(int slot) const;
  void Resolve(int slot, std::uint8_t code) const;
  FaceGlyph Find(int slot, codepage::SymbolSet set, std::uint8_t code) const;
  const FaceGlyph& SetGlyph(int slot, codepage::SymbolSet set, std::uint8_t code) const;

  std::vector<Substitutes> substitutes_;
  FontLookup lookup_;
  mutable bool configRead_ = false;
  mutable FcConfig* config_ = nullptr;   // the system's whole configuration, read when first needed
  mutable FcConfig* folders_ = nullptr;  // the font folders and caches alone
  void* library_ = nullptr;  // FT_Library
  mutable std::vector<LoadedFace> faces_;
  mutable std::array<SlotFonts, kSlots> slots_{};
  mutable std::array<std::array<bool, 256>, kSlots> resolved_{};
  mutable std::array<std::array<FaceGlyph, 256>, kSlots> glyphs_{};
  mutable std::array<std::unique_ptr<SetGlyphs>, kSlots * kSets> setGlyphs_{};
};

// The process's faces, built at the first call.
const FontFaces& DefaultFaces();

}  // namespace envelope::drawing
