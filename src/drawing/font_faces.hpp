// The faces that stand in for the printer's fonts: for each typeface a substitute found through
// fontconfig (Courier: Nimbus Mono PS or Liberation Mono; CG Times: Nimbus Roman or Liberation
// Serif), and for each PC-8 code the face that draws it, a fallback face where the substitute
// lacks the glyph; each in its medium and its bold weight. Built once; the faces stay loaded for
// the life of the process.
#pragma once

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <array>
#include <cstdint>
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
  static int Slot(pcl::Typeface typeface, pcl::Weight weight) {
    return (typeface == pcl::Typeface::CgTimes ? 1 : 0) + (weight == pcl::Weight::Bold ? 2 : 0);
  }
  int LoadFace(const std::string& file, int index, const std::string& family);
  void ResolveTypeface(FcConfig* config, pcl::Typeface typeface, pcl::Weight weight,
                       const std::vector<const char*>& families, const char* generic);

  void* library_ = nullptr;  // FT_Library
  std::vector<LoadedFace> faces_;
  std::array<int, kSlots> primary_{-1, -1, -1, -1};
  std::array<std::array<FaceGlyph, 256>, kSlots> glyphs_{};
};

// The process's faces, built at the first call.
const FontFaces& DefaultFaces();

}  // namespace envelope::drawing
