#include "pcl/default_metrics.hpp"

#include <array>
#include <cmath>

namespace envelope::pcl {
namespace {

constexpr int kOtherWidth = 500;

// 20h to 7Eh.
constexpr std::array<short, 95> kAscii = {
    250, 333, 408, 500, 500, 833, 778, 180, 333, 333, 500, 564, 250, 333, 250, 278,  // space to /
    500, 500, 500, 500, 500, 500, 500, 500, 500, 500, 278, 278, 564, 564, 564, 444,  // 0 to ?
    921, 722, 667, 667, 722, 611, 556, 722, 722, 333, 389, 722, 611, 889, 722, 722,  // @ to O
    556, 722, 667, 556, 611, 722, 722, 944, 722, 722, 611, 333, 278, 333, 469, 500,  // P to _
    333, 444, 500, 444, 500, 444, 333, 500, 500, 278, 278, 500, 278, 778, 500, 500,  // ` to o
    500, 500, 333, 389, 278, 500, 500, 722, 500, 500, 444, 480, 200, 480, 541,       // p to ~
};

// 80h (Ç) to A8h (¿).
constexpr std::array<short, 41> kAccented = {
    667, 500, 444, 444, 444, 444, 444, 444, 444, 444, 444, 278, 278, 278, 722, 722,  // Ç to Å
    611, 667, 889, 500, 500, 500, 500, 500, 500, 722, 722, 500, 500, 500, 500, 500,  // É to ƒ
    444, 278, 500, 500, 500, 722, 276, 310, 444,                                     // á to ¿
};

}  // namespace

int DefaultWidthPerMille(std::uint8_t code) {
  if (code >= 0x20 && code <= 0x7E) return kAscii[code - 0x20];
  if (code >= 0x80 && code <= 0xA8) return kAccented[code - 0x80];
  return kOtherWidth;
}

int DefaultGlyphMetrics::AdvanceDots(const Font& font, std::uint8_t code) const {
  const double emDots = font.pointSize * kDotsPerInch / 72.0;
  // Another set's character takes the width of the same character in code page 437, if it has it.
  if (font.symbolSet != codepage::SymbolSet::Pc8 && code >= 0x80) {
    const auto same = codepage::CodeOf(codepage::SymbolSet::Pc8, codepage::CharacterOf(font.symbolSet, code));
    code = same ? *same : 0;
  }
  return static_cast<int>(std::lround(DefaultWidthPerMille(code) * emDots / 1000.0));
}

}  // namespace envelope::pcl
