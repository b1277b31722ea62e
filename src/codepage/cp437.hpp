// Code page 437, the PC's character set: the screen's cells, the settings file and the printer's
// default PC-8 symbol set all use it. The glyph of every code as Unicode, and back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace envelope::codepage {

// The glyph of `code`: the PC's graphic symbols for 01h..1Fh and 7Fh (the house), ASCII from
// 20h to 7Eh, the code page's upper half for 80h..FFh. 00h has none (U+0000).
char32_t Cp437Glyph(std::uint8_t code);

// The code 80h..FFh whose glyph is `cp`; nothing when the upper half lacks it.
std::optional<std::uint8_t> Cp437HighCode(char32_t cp);

// The UTF-8 form of a code point of the Basic Multilingual Plane.
std::string Utf8Of(char32_t cp);

}  // namespace envelope::codepage
