// What the renderer may rely on in the terminal it draws on. Filled from terminfo (see
// terminal_caps.hpp); the defaults are xterm's.
#pragma once

#include <cstdint>
#include <string>

namespace envelope::platform {

enum class ColorDepth : std::uint8_t {
  None,        // no colours: only blink is set, and a blank is a blank whatever its colours
  Ansi8,       // SGR 30-37 / 40-47; each of the sixteen drawn as the nearest of the eight
  Ansi8Bold,   // SGR 30-37 / 40-47; the bright foregrounds through bold (the Linux console)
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
                                  // (relied on for ASCII characters only)
  bool mayRequestResize = true;   // CSI 8;25;80 t is understood or harmlessly ignored
  // A full block in the foreground colour is drawn as a blank painted in that colour (reverse
  // video without colours): the same cell, a third of the bytes and erasable in runs.
  bool paintFullBlocks = false;
  // The character set: UTF-8, or the locale's own codeset with the alternate character set of
  // the terminal (terminfo acsc, smacs, rmacs, enacs) for the line and block glyphs.
  bool utf8 = true;
  std::string codeset;   // nl_langinfo(CODESET) where not UTF-8
  std::string acsc;      // pairs: the VT100 graphic character, the terminal's character for it
  std::string enterAcs;  // smacs
  std::string exitAcs;   // rmacs
  std::string enableAcs; // enacs, sent once before the alternate set is first used
  friend bool operator==(const RenderCaps&, const RenderCaps&) = default;
};

}  // namespace envelope::platform
