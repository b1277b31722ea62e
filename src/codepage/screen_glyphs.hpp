// Code page 437 on the screen: the glyph every cell shows, as Unicode and as the UTF-8 bytes
// written to the terminal.
#pragma once

#include <cstdint>
#include <string_view>

namespace envelope::codepage {

// The Unicode code point drawn for a cell holding `code` (0 draws a blank, 1..31 and 127 are
// the PC's graphic symbols, 128..255 the upper half of the code page).
char32_t Cp437ToUnicode(std::uint8_t code);

// The UTF-8 bytes of that glyph (1 to 3 bytes). Never a control byte.
std::string_view Cp437Utf8(std::uint8_t code);

}  // namespace envelope::codepage
