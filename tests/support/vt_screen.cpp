#include "vt_screen.hpp"

#include <algorithm>

#include <vterm.h>

#include <array>
#include <cstdio>
#include <stdexcept>

namespace envelope::test {
namespace {

struct Rgb {
  int r, g, b;
};

constexpr std::array<Rgb, 16> kDosRgb{{
    {0, 0, 0}, {0, 0, 170}, {0, 170, 0}, {0, 170, 170},
    {170, 0, 0}, {170, 0, 170}, {170, 85, 0}, {170, 170, 170},
    {85, 85, 85}, {85, 85, 255}, {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
}};

// ANSI numbers red before blue, the PC blue before red.
constexpr std::array<int, 16> kDosOfAnsi{0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// xterm's palette for the indexes above 15 (libvterm's own cube differs from every real terminal).
Rgb XtermRgb(int index) {
  if (index >= 232) {
    const int level = 8 + 10 * (index - 232);
    return {level, level, level};
  }
  constexpr std::array<int, 6> kLevels{0, 95, 135, 175, 215, 255};
  const int i = index - 16;
  return {kLevels[i / 36], kLevels[(i / 6) % 6], kLevels[i % 6]};
}

int NearestDosColour(Rgb c) {
  int best = 0;
  int bestDistance = 1 << 30;
  for (int n = 0; n < 16; ++n) {
    const Rgb d = kDosRgb[n];
    const int distance = (c.r - d.r) * (c.r - d.r) + (c.g - d.g) * (c.g - d.g) + (c.b - d.b) * (c.b - d.b);
    if (distance < bestDistance) {
      best = n;
      bestDistance = distance;
    }
  }
  return best;
}

int DosColourOf(const VTermColor& colour) {
  if (colour.type & VTERM_COLOR_DEFAULT_MASK) return kDefaultColour;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return DosColourOfIndex(colour.indexed.idx);
  return DosColourOfRgb(colour.rgb.red, colour.rgb.green, colour.rgb.blue);
}

void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp <= 0x10FFFF) {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Where an incomplete UTF-8 sequence starts at the end of `bytes`, or bytes.size() if none does.
std::size_t IncompleteUtf8Tail(std::string_view bytes) {
  const std::size_t n = bytes.size();
  for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
    const auto b = static_cast<unsigned char>(bytes[n - back]);
    if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    return length > back ? n - back : n;
  }
  return n;
}

}  // namespace

const Legend& StandardLegend() {
  static const Legend legend{{{7, 1}, 'B'}, {{0, 7}, 'W'}, {{7, 0}, 'K'}};
  return legend;
}

int DosColourOfRgb(int red, int green, int blue) {
  for (int n = 0; n < 16; ++n) {
    if (kDosRgb[n].r == red && kDosRgb[n].g == green && kDosRgb[n].b == blue) return n;
  }
  return kOtherColour;
}

int DosColourOfIndex(int index) {
  if (index < 16) return kDosOfAnsi[index];
  return NearestDosColour(XtermRgb(index));
}

std::array<int, 3> DosRgb(int colour) { return {kDosRgb[colour].r, kDosRgb[colour].g, kDosRgb[colour].b}; }

std::array<int, 3> XtermPaletteRgb(int index) {
  const Rgb c = XtermRgb(index);
  return {c.r, c.g, c.b};
}

// libvterm calls back into plain functions; these forward to the screen object.
struct VtScreen::Callbacks {
  static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<VtScreen*>(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE: self->cursorVisible_ = value->boolean != 0; break;
      case VTERM_PROP_CURSORBLINK: self->cursorBlink_ = value->boolean != 0; break;
      case VTERM_PROP_CURSORSHAPE:
        self->cursorShape_ = value->number == VTERM_PROP_CURSORSHAPE_UNDERLINE  ? CursorShape::Underline
                             : value->number == VTERM_PROP_CURSORSHAPE_BAR_LEFT ? CursorShape::BarLeft
                                                                                : CursorShape::Block;
        break;
      default: break;
    }
    return 1;
  }
  static int Bell(void* user) {
    ++static_cast<VtScreen*>(user)->bells_;
    return 1;
  }
  static int ScrollOff(int, const VTermScreenCell*, void* user) {
    ++static_cast<VtScreen*>(user)->scrolledOff_;
    return 1;
  }
  static void Output(const char* bytes, std::size_t length, void* user) {
    auto* self = static_cast<VtScreen*>(user);
    if (self->reply_) self->reply_(std::string_view(bytes, length));
  }
};

VtScreen::VtScreen(int rows, int cols, std::function<void(std::string_view)> reply)
    : vt_(vterm_new(rows, cols)), rows_(rows), cols_(cols), reply_(std::move(reply)) {
  if (vt_ == nullptr) throw std::runtime_error("vterm_new failed");
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &Callbacks::Output, this);
  static const VTermScreenCallbacks kScreenCallbacks = {
      .damage = nullptr,
      .moverect = nullptr,
      .movecursor = nullptr,
      .settermprop = &Callbacks::SetTermProp,
      .bell = &Callbacks::Bell,
      .resize = nullptr,
      .sb_pushline = &Callbacks::ScrollOff,
      .sb_popline = nullptr,
  };
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  vterm_screen_reset(screen_, 1);
}

VtScreen::~VtScreen() { vterm_free(vt_); }

std::string VtScreen::ExpandRepeats(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    switch (repeatScan_) {
      case RepeatScan::Ground:
        if (b == 0x1b) {
          repeatScan_ = RepeatScan::Escape;
          repeatHeld_.assign(1, c);
          continue;
        }
        out += c;
        if (b < 0x20 || b == 0x7f) {
          lastGraphic_.clear();
        } else if (b < 0x80 || b >= 0xc0) {
          lastGraphic_.assign(1, c);  // ASCII, or the lead byte of a UTF-8 character
        } else {
          lastGraphic_ += c;
        }
        continue;
      case RepeatScan::Escape:
        repeatHeld_ += c;
        if (c == '[') {
          repeatScan_ = RepeatScan::Count;
          continue;
        }
        out += repeatHeld_;
        repeatScan_ = RepeatScan::Ground;
        lastGraphic_.clear();
        continue;
      case RepeatScan::Count:
        if (c >= '0' && c <= '9' && repeatHeld_.size() < 8) {
          repeatHeld_ += c;
          continue;
        }
        if (c == 'b' && !lastGraphic_.empty()) {
          int n = 0;
          for (std::size_t i = 2; i < repeatHeld_.size(); ++i) n = n * 10 + (repeatHeld_[i] - '0');
          for (int i = 0; i < std::max(n, 1); ++i) out += lastGraphic_;
          repeatScan_ = RepeatScan::Ground;
          continue;
        }
        out += repeatHeld_;
        out += c;
        lastGraphic_.clear();
        repeatScan_ = b >= 0x40 && b <= 0x7e ? RepeatScan::Ground : RepeatScan::OtherCsi;
        continue;
      case RepeatScan::OtherCsi:
        out += c;
        if (b >= 0x40 && b <= 0x7e) repeatScan_ = RepeatScan::Ground;
        continue;
    }
  }
  return out;
}

void VtScreen::Feed(std::string_view bytes) {
  // libvterm garbles a UTF-8 sequence split across two writes, so only whole ones go in.
  pendingUtf8_.append(ExpandRepeats(bytes));
  const std::size_t complete = IncompleteUtf8Tail(pendingUtf8_);
  if (complete > 0) vterm_input_write(vt_, pendingUtf8_.data(), complete);
  pendingUtf8_.erase(0, complete);
}

void VtScreen::Key(VTermKey key, VTermModifier modifiers) { vterm_keyboard_key(vt_, key, modifiers); }

void VtScreen::Char(char32_t character, VTermModifier modifiers) {
  vterm_keyboard_unichar(vt_, character, modifiers);
}

void VtScreen::Resize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  vterm_set_size(vt_, rows, cols);
}

Cell VtScreen::CellAt(int row, int col) const {
  Cell cell;
  if (row < 1 || row > rows_ || col < 1 || col > cols_) return cell;
  VTermScreenCell raw{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &raw);
  if (raw.chars[0] != 0 && raw.chars[0] != static_cast<std::uint32_t>(-1)) {
    cell.text.clear();
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && raw.chars[i] != 0; ++i) AppendUtf8(cell.text, raw.chars[i]);
  }
  cell.colours = {DosColourOf(raw.fg), DosColourOf(raw.bg), raw.attrs.blink != 0};
  cell.reverse = raw.attrs.reverse != 0;
  return cell;
}

VTermScreenCell VtScreen::RawCellAt(int row, int col) const {
  VTermScreenCell raw{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &raw);
  return raw;
}

std::string VtScreen::TextAt(int row, int col, int cells) const {
  std::string text;
  for (int c = col; c < col + cells; ++c) text += CellAt(row, c).text;
  return text;
}

std::vector<std::string> VtScreen::TextRows() const {
  std::vector<std::string> rows;
  for (int r = 1; r <= rows_; ++r) rows.push_back(TextAt(r, 1, cols_));
  return rows;
}

std::vector<std::string> VtScreen::ColourRows(const Legend& legend) const {
  std::vector<std::string> rows;
  for (int r = 1; r <= rows_; ++r) {
    std::string row;
    for (int c = 1; c <= cols_; ++c) {
      const Cell cell = CellAt(r, c);
      const auto found = legend.find(cell.colours);
      if (cell.reverse) {
        row += '!';
      } else if (cell.colours.fg == kDefaultColour || cell.colours.bg == kDefaultColour) {
        row += '-';
      } else {
        row += found == legend.end() ? '?' : found->second;
      }
    }
    rows.push_back(row);
  }
  return rows;
}

int VtScreen::CursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int VtScreen::CursorCol() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

std::string VtScreen::Dump() const {
  std::string out;
  const auto rows = TextRows();
  for (int r = 1; r <= rows_; ++r) {
    char label[16];
    std::snprintf(label, sizeof label, "%3d |", r);
    out += label + rows[r - 1] + "|\n";
  }
  out += "cursor at " + std::to_string(CursorRow()) + "," + std::to_string(CursorCol()) +
         (cursorVisible_ ? ", visible" : ", hidden") + "; bells " + std::to_string(bells_) + "\n";
  return out;
}

}  // namespace envelope::test
