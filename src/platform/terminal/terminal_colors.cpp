#include "platform/terminal/terminal_colors.hpp"

#include <climits>
#include <string_view>

namespace envelope::platform {
namespace {

constexpr std::array<Rgb, 16> kColors = {{
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
    {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
    {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
}};

// Display colour (bits blue, green, red) to ANSI colour (bits red, green, blue).
constexpr std::array<int, 8> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

constexpr Rgb PaletteColor(int index) {
  if (index >= 232) {
    const auto v = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return {v, v, v};
  }
  const int i = index - 16;
  return {static_cast<std::uint8_t>(kCubeLevels[i / 36]),
          static_cast<std::uint8_t>(kCubeLevels[(i / 6) % 6]),
          static_cast<std::uint8_t>(kCubeLevels[i % 6])};
}

constexpr int Distance(Rgb a, Rgb b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

constexpr std::uint8_t NearestOfPalette(Rgb color) {
  int best = 16;
  int bestDistance = INT_MAX;
  for (int index = 16; index < 256; ++index) {
    const int d = Distance(color, PaletteColor(index));
    if (d < bestDistance) {
      bestDistance = d;
      best = index;
    }
  }
  return static_cast<std::uint8_t>(best);
}

// Worked out when the program is compiled: the search takes longer than the rest of the start.
constexpr std::array<std::uint8_t, 16> kPalette256 = [] {
  std::array<std::uint8_t, 16> t{};
  for (int c = 0; c < 16; ++c) t[c] = NearestOfPalette(kColors[c]);
  return t;
}();

const std::array<std::uint8_t, 16>& Palette256() { return kPalette256; }

// The nearest of the eight basic colours to each of the sixteen (the first on a tie).
const std::array<std::uint8_t, 16>& NearestOfEight() {
  static const std::array<std::uint8_t, 16> table = [] {
    std::array<std::uint8_t, 16> t{};
    for (int c = 0; c < 16; ++c) {
      int best = 0;
      for (int k = 1; k < 8; ++k) {
        if (Distance(kColors[c], kColors[k]) < Distance(kColors[c], kColors[best])) best = k;
      }
      t[c] = static_cast<std::uint8_t>(best);
    }
    return t;
  }();
  return table;
}

void Append(std::string& params, std::string_view part) {
  if (!params.empty()) params += ';';
  params += part;
}

void AppendRgb(std::string& params, const char* lead, Rgb c) {
  Append(params, lead);
  for (int v : {c.r, c.g, c.b}) {
    params += ';';
    params += std::to_string(v);
  }
}

// The parameters that select foreground `fg` (0-15). `brightChanged` tells Ansi8Bold whether the
// bold that stands for the bright half must be switched.
void AppendForeground(std::string& params, ColorDepth depth, int fg, bool baseChanged,
                      bool brightChanged) {
  switch (depth) {
    case ColorDepth::None:
      return;
    case ColorDepth::TrueColor:
      AppendRgb(params, "38;2", kColors[fg]);
      return;
    case ColorDepth::Palette256:
      Append(params, "38;5;" + std::to_string(Palette256()[fg]));
      return;
    case ColorDepth::Ansi16:
      Append(params, std::to_string((fg < 8 ? 30 : 90) + kAnsi[fg & 7]));
      return;
    case ColorDepth::Ansi8:
      Append(params, std::to_string(30 + kAnsi[NearestOfEight()[fg]]));
      return;
    case ColorDepth::Ansi8Bold:
      if (brightChanged) Append(params, fg < 8 ? "22" : "1");
      if (baseChanged) Append(params, std::to_string(30 + kAnsi[fg & 7]));
      return;
  }
}

void AppendBackground(std::string& params, ColorDepth depth, int bg) {
  switch (depth) {
    case ColorDepth::TrueColor:
      AppendRgb(params, "48;2", kColors[bg]);
      return;
    case ColorDepth::Palette256:
      Append(params, "48;5;" + std::to_string(Palette256()[bg]));
      return;
    case ColorDepth::Ansi16:
    case ColorDepth::Ansi8:
    case ColorDepth::Ansi8Bold:
      Append(params, std::to_string(40 + kAnsi[bg]));
      return;
    case ColorDepth::None:
      return;
  }
}

}  // namespace

const std::array<Rgb, 16>& DisplayColors() { return kColors; }

int AnsiColorOf(int displayColor) { return kAnsi[displayColor & 7]; }

std::uint8_t Nearest256(Rgb color) { return NearestOfPalette(color); }

std::uint8_t VisibleAttr(ColorDepth depth, std::uint8_t attr) {
  switch (depth) {
    case ColorDepth::None: return attr & 0x80;  // never reverse: only a painted block is
    case ColorDepth::Ansi8: return static_cast<std::uint8_t>((attr & 0xF0) | NearestOfEight()[attr & 0x0F]);
    default: return attr;
  }
}

std::optional<std::uint8_t> PaintedBlockAttr(ColorDepth depth, std::uint8_t visibleAttr) {
  const int fg = visibleAttr & 0x0F;
  if (depth == ColorDepth::None) return static_cast<std::uint8_t>((visibleAttr & 0x80) | kMonoReverse);
  if (fg >= 8) return std::nullopt;
  return static_cast<std::uint8_t>((visibleAttr & 0x80) | (fg << 4) | fg);
}

std::string SgrChange(ColorDepth depth, std::optional<std::uint8_t> from, std::uint8_t to) {
  const int fg = to & 0x0F, bg = (to >> 4) & 0x07;
  const bool blink = (to & 0x80) != 0;
  std::string params;
  if (depth == ColorDepth::None) {  // blink and reverse only
    const bool reverse = (to & kMonoReverse) == kMonoReverse;
    if (!from) {
      params = "0";
      if (blink) Append(params, "5");
      if (reverse) Append(params, "7");
    } else {
      if (blink != ((*from & 0x80) != 0)) Append(params, blink ? "5" : "25");
      if (reverse != ((*from & kMonoReverse) == kMonoReverse)) Append(params, reverse ? "7" : "27");
      if (params.empty()) return {};
    }
    return "\x1b[" + params + "m";
  }
  if (!from) {
    params = "0";
    if (blink) Append(params, "5");
    AppendForeground(params, depth, fg, true, fg >= 8);
    AppendBackground(params, depth, bg);
  } else {
    const int oldFg = *from & 0x0F, oldBg = (*from >> 4) & 0x07;
    const bool oldBlink = (*from & 0x80) != 0;
    if (blink != oldBlink) Append(params, blink ? "5" : "25");
    if (fg != oldFg) AppendForeground(params, depth, fg, (fg & 7) != (oldFg & 7), (fg >= 8) != (oldFg >= 8));
    if (bg != oldBg) AppendBackground(params, depth, bg);
    if (params.empty()) return {};
  }
  return "\x1b[" + params + "m";
}

}  // namespace envelope::platform
