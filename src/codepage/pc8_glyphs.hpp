// The glyphs of the PC-8 symbol set (the printer's default, code page 437's characters) as
// Unicode, for drawing and for the text of a rendered page.
#pragma once

#include <cstdint>
#include <string>

#include "codepage/cp437.hpp"

namespace envelope::drawing {

// The character a printer draws for `code`: the PC's graphic symbols for 01h..1Fh and 7Fh (the
// house), code page 437's upper half for 80h..FFh, ASCII between. 00h has no glyph (U+0000).
char32_t Pc8ToUnicode(std::uint8_t code);

// True for the codes that leave ink: 01h..06h, 10h..1Ah, 1Ch..1Fh and 21h..FEh. The others are
// acted on or ignored (control bytes), or blank (20h, FFh).
bool Pc8Prints(std::uint8_t code);

using codepage::Utf8Of;  // the UTF-8 form of a code point

}  // namespace envelope::drawing
