// The libvterm screen of the tests read back in the display's own terms: code page 437 codes,
// colours 0-15 as the terminal's colour depth allows them, and the cursor.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string_view>

#include "codepage/screen_glyphs.hpp"
#include "platform/terminal/render_caps.hpp"
#include "vt_screen.hpp"

namespace envelope::test {

struct SeenCell {
  std::uint8_t code = 32;  // 32 for an empty cell
  int fg = -1;             // display colour 0-15; -1 for the terminal's default
  int bg = -1;
  bool blink = false;
  bool bold = false;
  bool Blank() const { return code == 32; }
};

class SeenDisplay {
 public:
  SeenDisplay(int rows, int cols, platform::ColorDepth depth = platform::ColorDepth::TrueColor)
      : depth_(depth), screen_(rows, cols) {
    for (int code = 0; code < 256; ++code) {
      glyphs_[codepage::Cp437ToUnicode(static_cast<std::uint8_t>(code))] = static_cast<std::uint8_t>(code);
    }
    glyphs_[U' '] = 32;
  }

  void Feed(std::string_view bytes) { screen_.Feed(bytes); }

  // 1-based, like the display.
  SeenCell At(int row, int col) const {
    const VTermScreenCell cell = screen_.RawCellAt(row, col);
    SeenCell seen;
    if (cell.chars[0] != 0) {
      auto it = glyphs_.find(static_cast<char32_t>(cell.chars[0]));
      seen.code = it == glyphs_.end() ? 0 : it->second;  // 0: not a glyph of the code page
    }
    seen.blink = cell.attrs.blink != 0;
    seen.bold = cell.attrs.bold != 0;
    seen.fg = DisplayColor(cell.fg, true, seen.bold);
    seen.bg = DisplayColor(cell.bg, false, false);
    return seen;
  }

  int CursorRow() const { return screen_.CursorRow(); }
  int CursorCol() const { return screen_.CursorCol(); }
  bool CursorVisible() const { return screen_.CursorVisible(); }
  int CursorShape() const {  // VTERM_PROP_CURSORSHAPE_*
    switch (screen_.Shape()) {
      case envelope::test::CursorShape::Underline: return VTERM_PROP_CURSORSHAPE_UNDERLINE;
      case envelope::test::CursorShape::BarLeft: return VTERM_PROP_CURSORSHAPE_BAR_LEFT;
      case envelope::test::CursorShape::Block: break;
    }
    return VTERM_PROP_CURSORSHAPE_BLOCK;
  }
  int LinesScrolledOff() const { return screen_.LinesScrolledOff(); }
  int Rows() const { return screen_.Rows(); }
  platform::ColorDepth Depth() const { return depth_; }
  int Cols() const { return screen_.Cols(); }

 private:
  // The display colour a terminal colour stands for; -1 for a default, -2 for none of them:
  // a colour the terminal's depth does not use, or a palette entry not close to any of them.
  int DisplayColor(VTermColor color, bool foreground, bool bold) const {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&color) : VTERM_COLOR_IS_DEFAULT_BG(&color)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&color)) {
      const int index = color.indexed.idx;
      if (index < 16) {
        if (depth_ == platform::ColorDepth::Palette256 || depth_ == platform::ColorDepth::TrueColor) return -2;
        return envelope::test::DosColourOfIndex(bold && depth_ == platform::ColorDepth::Ansi8Bold ? index | 8 : index);
      }
      if (depth_ != platform::ColorDepth::Palette256) return -2;
      return CloseEnough(index);
    }
    if (depth_ != platform::ColorDepth::TrueColor) return -2;
    return envelope::test::DosColourOfRgb(color.rgb.red, color.rgb.green, color.rgb.blue);
  }

  // The display colour nearest to xterm's palette entry `index`, when it is close enough to
  // stand for it.
  static int CloseEnough(int index) {
    const int nearest = envelope::test::DosColourOfIndex(index);
    const std::array<int, 3> rgb = envelope::test::XtermPaletteRgb(index);
    const std::array<int, 3> dos = envelope::test::DosRgb(nearest);
    int d = 0;
    for (int k = 0; k < 3; ++k) d += (rgb[k] - dos[k]) * (rgb[k] - dos[k]);
    return d < 3 * 30 * 30 ? nearest : -2;
  }

  platform::ColorDepth depth_;
  envelope::test::VtScreen screen_;
  std::map<char32_t, std::uint8_t> glyphs_;
};

}  // namespace envelope::test
