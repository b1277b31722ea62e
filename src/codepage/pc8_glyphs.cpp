#include "codepage/pc8_glyphs.hpp"

#include <array>

namespace envelope::codepage {

bool Pc8Prints(std::uint8_t code) {
  // NUL, BEL, BS, HT, LF, VT, FF, CR, SO, SI, ESC: acted on or ignored; space and FFh: blank.
  static constexpr std::array<std::uint8_t, 13> kNoInk = {0x00, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C,
                                                          0x0D, 0x0E, 0x0F, 0x1B, 0x20, 0xFF};
  for (const std::uint8_t none : kNoInk) {
    if (code == none) return false;
  }
  return true;
}

}  // namespace envelope::codepage
