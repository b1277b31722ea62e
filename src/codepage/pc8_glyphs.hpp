// The PC-8 symbol set, the printer's default: code page 437's characters (Cp437Glyph), of which
// these codes leave ink on the page.
#pragma once

#include <cstdint>
#include <string>

#include "codepage/cp437.hpp"

namespace envelope::codepage {

// True for the codes that leave ink: 01h..06h, 10h..1Ah, 1Ch..1Fh and 21h..FEh. The others are
// acted on or ignored (control bytes), or blank (20h, FFh).
bool Pc8Prints(std::uint8_t code);

}  // namespace envelope::codepage
