// A terminal emulator (libvterm) for tests: bytes in, cells, colours and the cursor out, read
// back as the display's own terms (code page 437 codes, colours 0-15).
#pragma once

#include <vterm.h>

#include <array>
#include <cstdint>
#include <map>
#include <string_view>

#include "codepage/screen_glyphs.hpp"
#include "platform/terminal/render_caps.hpp"

namespace envelope::test {

// The colour table of the display, kept here on its own so the tests do not read it from the
// code under test.
inline constexpr std::array<std::array<int, 3>, 16> kDisplayRgb = {{
    {0, 0, 0}, {0, 0, 170}, {0, 170, 0}, {0, 170, 170}, {170, 0, 0}, {170, 0, 170},
    {170, 85, 0}, {170, 170, 170}, {85, 85, 85}, {85, 85, 255}, {85, 255, 85},
    {85, 255, 255}, {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
}};

// ANSI colour number (red bit first) to display colour (blue bit first).
inline constexpr std::array<int, 8> kAnsiToDisplay = {0, 4, 2, 6, 1, 5, 3, 7};

struct SeenCell {
  std::uint8_t code = 32;  // 32 for an empty cell
  int fg = -1;             // display colour 0-15; -1 for the terminal's default
  int bg = -1;
  bool blink = false;
  bool bold = false;
  bool Blank() const { return code == 32; }
};

class VtReader {
 public:
  VtReader(int rows, int cols, platform::ColorDepth depth = platform::ColorDepth::TrueColor)
      : rows_(rows), cols_(cols), depth_(depth), vt_(vterm_new(rows, cols)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = &VtReader::OnTermProp;
    callbacks_.sb_pushline = &VtReader::OnScrollOff;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
    for (int code = 0; code < 256; ++code) {
      glyphs_[codepage::Cp437ToUnicode(static_cast<std::uint8_t>(code))] = static_cast<std::uint8_t>(code);
    }
    glyphs_[U' '] = 32;
  }
  ~VtReader() { vterm_free(vt_); }
  VtReader(const VtReader&) = delete;
  VtReader& operator=(const VtReader&) = delete;

  void Feed(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  // 1-based, like the display.
  SeenCell At(int row, int col) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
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

  int CursorRow() const { return Cursor().row + 1; }
  int CursorCol() const { return Cursor().col + 1; }
  bool CursorVisible() const { return cursorVisible_; }
  int CursorShape() const { return cursorShape_; }  // VTERM_PROP_CURSORSHAPE_*
  int LinesScrolledOff() const { return scrolledOff_; }
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }

 private:
  VTermPos Cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }

  // The display colour a terminal colour stands for; -1 for a default, -2 for none of them.
  int DisplayColor(VTermColor color, bool foreground, bool bold) const {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&color) : VTERM_COLOR_IS_DEFAULT_BG(&color)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&color)) {
      const int index = color.indexed.idx;
      if (index < 16) {
        if (depth_ == platform::ColorDepth::Palette256 || depth_ == platform::ColorDepth::TrueColor) return -2;
        const int base = kAnsiToDisplay[index & 7];
        return base + ((index >= 8 || (bold && depth_ == platform::ColorDepth::Ansi8)) ? 8 : 0);
      }
      if (depth_ != platform::ColorDepth::Palette256) return -2;
      return NearestDisplayColor(XtermPalette(index));
    }
    if (depth_ != platform::ColorDepth::TrueColor) return -2;
    for (int c = 0; c < 16; ++c) {
      if (kDisplayRgb[c] == std::array<int, 3>{color.rgb.red, color.rgb.green, color.rgb.blue}) return c;
    }
    return -2;
  }

  // xterm's 256-colour palette above the sixteen: the 6x6x6 cube and the grey ramp.
  static std::array<int, 3> XtermPalette(int index) {
    if (index >= 232) {
      const int v = 8 + 10 * (index - 232);
      return {v, v, v};
    }
    static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
    const int i = index - 16;
    return {kLevels[i / 36], kLevels[(i / 6) % 6], kLevels[i % 6]};
  }

  // The display colour nearest to `rgb`, when it is close enough to stand for it.
  static int NearestDisplayColor(std::array<int, 3> rgb) {
    int best = -2, bestDistance = 3 * 30 * 30;
    for (int c = 0; c < 16; ++c) {
      int d = 0;
      for (int k = 0; k < 3; ++k) d += (rgb[k] - kDisplayRgb[c][k]) * (rgb[k] - kDisplayRgb[c][k]);
      if (d < bestDistance) {
        bestDistance = d;
        best = c;
      }
    }
    return best;
  }

  static int OnTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<VtReader*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean != 0;
    if (prop == VTERM_PROP_CURSORSHAPE) self->cursorShape_ = value->number;
    return 1;
  }

  static int OnScrollOff(int, const VTermScreenCell*, void* user) {
    ++static_cast<VtReader*>(user)->scrolledOff_;
    return 1;
  }

  int rows_, cols_;
  platform::ColorDepth depth_;
  VTerm* vt_;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  std::map<char32_t, std::uint8_t> glyphs_;
  bool cursorVisible_ = true;
  int cursorShape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
  int scrolledOff_ = 0;
};

}  // namespace envelope::test
