// Code page 437: the glyph of every code 0..255 as Unicode, and the way back for typed input.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace envelope::platform {

// The Unicode code point drawn for a cell holding `code` (0 draws a blank, 1..31 and 127 are
// the PC's graphic symbols, 128..255 the upper half of the code page).
char32_t Cp437ToUnicode(std::uint8_t code);

// The UTF-8 bytes of that glyph (1 to 3 bytes). Never a control byte.
std::string_view Cp437Utf8(std::uint8_t code);

// The code 128..255 whose glyph is `cp`, for a character typed on a UTF-8 terminal; nothing when
// the code page lacks it. ASCII and the control range are not looked up here.
std::optional<std::uint8_t> UnicodeToCp437High(char32_t cp);

}  // namespace envelope::platform
