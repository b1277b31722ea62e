// What the renderer may rely on in the terminal it draws on. Filled from terminfo (see
// terminal_caps.hpp); the defaults are xterm's.
#pragma once

#include <cstdint>

namespace envelope::platform {

enum class ColorDepth : std::uint8_t {
  Ansi8,       // SGR 30-37 / 40-47; the bright foregrounds through bold
  Ansi16,      // SGR 30-37 and 90-97 / 40-47
  Palette256,  // SGR 38;5;n / 48;5;n, the nearest colour of the 6x6x6 cube and the grey ramp
  TrueColor,   // SGR 38;2;r;g;b / 48;2;r;g;b
};

enum class CursorShapes : std::uint8_t {
  None,          // shapes cannot be set: only visibility
  Decscusr,      // CSI n SP q
  LinuxConsole,  // CSI ? n c
};

struct RenderCaps {
  ColorDepth colors = ColorDepth::TrueColor;
  CursorShapes shapes = CursorShapes::Decscusr;
  bool autoMargins = true;        // am: writing the last column moves on to the next line
  bool lateWrap = true;           // xenl: ... but only when the next character comes
  bool backColorErase = true;     // bce: erasing fills with the current background
  bool eraseChars = true;         // ech: CSI n X
  bool repeatChar = false;        // rep: CSI n b repeats the character just written n times
  bool mayRequestResize = true;   // CSI 8;25;80 t is understood or harmlessly ignored
  friend bool operator==(const RenderCaps&, const RenderCaps&) = default;
};

}  // namespace envelope::platform
