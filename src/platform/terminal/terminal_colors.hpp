// The sixteen colours of the text display and the SGR parameters that select them on a
// terminal of a given colour depth.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/terminal/render_caps.hpp"

namespace envelope::platform {

struct Rgb {
  std::uint8_t r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The red, green, blue values of colours 0-15 (0 black, 1 blue, ... 15 white).
const std::array<Rgb, 16>& DisplayColors();

// The ANSI colour number (0-7) of display colour 0-7: they count red, green, blue the other way.
int AnsiColorOf(int displayColor);

// The index of the 256-colour palette (16-255: the 6x6x6 cube and the grey ramp, whose values are
// the same on every terminal) nearest to `color`.
std::uint8_t Nearest256(Rgb color);

// The attribute as a terminal of `depth` shows it: without colours only blink stays, with eight
// colours the foreground is the nearest of the eight. Cells of the same visible attribute look
// the same there.
std::uint8_t VisibleAttr(ColorDepth depth, std::uint8_t attr);

// Without colours the background bits of a visible attribute are free: all set, they stand for
// reverse video.
inline constexpr std::uint8_t kMonoReverse = 0x70;

// The visible attribute of a blank that looks like a full block in `attr`'s foreground: the
// background in that colour, or reverse video without colours. Nothing where the background
// cannot take the colour (the bright half).
std::optional<std::uint8_t> PaintedBlockAttr(ColorDepth depth, std::uint8_t visibleAttr);

// The SGR sequence that changes the pen from attribute `from` (nothing: unknown pen, everything
// is set after a reset) to attribute `to`: foreground bits 0-3, background 4-6, blink 7.
// Empty when nothing changes.
std::string SgrChange(ColorDepth depth, std::optional<std::uint8_t> from, std::uint8_t to);

}  // namespace envelope::platform
