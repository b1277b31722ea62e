#include "platform/terminal/terminal_renderer.hpp"

#include <algorithm>

#include "platform/terminal/cursor_moves.hpp"
#include "platform/terminal/terminal_colors.hpp"

namespace envelope::platform {
namespace {

constexpr std::uint8_t kBlank = 32;
constexpr std::uint8_t kBlinkBit = 0x80;
constexpr std::uint8_t kBlackOnBlack = 0x00;
constexpr const char* kHide = "\x1b[?25l";
constexpr const char* kShow = "\x1b[?25h";
// Cells between the cursor and the next changed cell that may be written again instead of a move.
constexpr int kMaxRewrite = 4;

std::string Csi(int n, char final) { return "\x1b[" + std::to_string(n) + final; }

int Digits(int n) { return n < 10 ? 1 : n < 100 ? 2 : n < 1000 ? 3 : 4; }

// The length of Csi(n, final), and of the absolute move to (row, column), without making them.
std::size_t CsiSize(int n) { return 3 + static_cast<std::size_t>(Digits(n)); }
std::size_t CursorPositionSize(int row, int column) {
  if (row == 1 && column == 1) return 3;
  return 3 + static_cast<std::size_t>(Digits(row)) + (column == 1 ? 0 : 1 + static_cast<std::size_t>(Digits(column)));
}

std::string_view ShapeSequence(CursorShapes shapes, CursorShape shape) {
  const bool underline = shape == CursorShape::Underline;
  switch (shapes) {
    case CursorShapes::Decscusr: return underline ? "\x1b[4 q" : "\x1b[2 q";  // steady
    case CursorShapes::LinuxConsole: return underline ? "\x1b[?2c" : "\x1b[?4c";  // lower half
    case CursorShapes::None: break;
  }
  return {};
}

std::string_view DefaultShapeSequence(CursorShapes shapes) {
  switch (shapes) {
    case CursorShapes::Decscusr: return "\x1b[0 q";
    case CursorShapes::LinuxConsole: return "\x1b[?0c";
    case CursorShapes::None: break;
  }
  return {};
}

}  // namespace

// Code 0 draws a blank just like code 32; colours the terminal cannot tell apart count as one;
// a full block drawn as a painted blank is that blank.
Cell TerminalRenderer::Normalized(Cell cell) const {
  if (cell.code == 0) cell.code = kBlank;
  cell.attr = visibleAttr_[cell.attr];
  if (glyphs_.Of(cell.code).solid) {
    if (const auto painted = PaintedBlockAttr(caps_.colors, cell.attr)) cell = {kBlank, *painted};
  }
  return cell;
}

// Erasing fills with the pen's background, or there are no backgrounds to show.
bool TerminalRenderer::ErasesInPen() const { return caps_.backColorErase || caps_.colors == ColorDepth::None; }

// The attribute of most blank cells (blink aside): what a full repaint clears the screen with.
// Without colours that is the plain blank: erasing never leaves reverse video.
std::uint8_t TerminalRenderer::MostCommonBlankAttr(const ScreenImage& image) const {
  if (caps_.colors == ColorDepth::None) return kBlackOnBlack;
  std::array<int, 128> count{};
  for (const Cell& raw : image.cells) {
    const Cell cell = Normalized(raw);
    if (cell.code == kBlank && (cell.attr & kBlinkBit) == 0) ++count[cell.attr];
  }
  const auto best = std::max_element(count.begin(), count.end());
  return *best == 0 ? kBlackOnBlack : static_cast<std::uint8_t>(best - count.begin());
}

TerminalRenderer::TerminalRenderer(const RenderCaps& caps) : caps_(caps), glyphs_(caps) {
  for (int attr = 0; attr < 256; ++attr) visibleAttr_[attr] = VisibleAttr(caps.colors, static_cast<std::uint8_t>(attr));
}

void TerminalRenderer::Invalidate() {
  valid_ = false;
  pen_.known = false;
  cursorKnown_ = false;
  visibility_ = Visibility::Unknown;
  shapeKnown_ = false;
}

std::string TerminalRenderer::Render(const ScreenImage& image, int termRows, int termCols) {
  if (termRows < 1 || termCols < 1) {  // size not known: take the image's
    termRows = kRows;
    termCols = kColumns;
  }
  std::string out;
  if (!valid_ || termRows != termRows_ || termCols != termCols_) {
    termRows_ = termRows;
    termCols_ = termCols;
    BeginFullRepaint(image, out);
  }
  DrawChangedCells(image, out);
  PlaceCursor(image, out);
  repaintAll_ = false;
  compareAll_ = false;
  const int row = std::clamp(image.cursorRow, 1, kRows);
  const int column = std::clamp(image.cursorColumn, 1, kColumns);
  if (!everRendered_ || row != lastCursorRow_ || column != lastCursorCol_ || shapeEverSet_ != restoreHadShape_ ||
      termRows_ != restoreRows_ || termCols_ != restoreCols_) {
    ++restoreGeneration_;
  }
  everRendered_ = true;
  lastCursorRow_ = row;
  lastCursorCol_ = column;
  restoreHadShape_ = shapeEverSet_;
  restoreRows_ = termRows_;
  restoreCols_ = termCols_;
  return out;
}

std::string TerminalRenderer::RestoreSequence() const {
  if (!everRendered_) return {};
  std::string out;
  out.reserve(32);
  out += "\x1b[0m";
  AppendCursorPosition(out, {std::min(lastCursorRow_, VisibleRows()), std::min(lastCursorCol_, VisibleColumns())});
  out += kShow;
  if (glyphs_.UsesAlternateSet()) out += caps_.exitAcs;
  if (shapeEverSet_) out += DefaultShapeSequence(caps_.shapes);
  return out;
}

int TerminalRenderer::VisibleRows() const { return std::min(kRows, termRows_); }
int TerminalRenderer::VisibleColumns() const { return std::min(kColumns, termCols_); }

void TerminalRenderer::BeginFullRepaint(const ScreenImage& image, std::string& out) {
  HideCursor(out);
  pen_.known = false;
  cursorKnown_ = false;
  valid_ = true;
  compareAll_ = true;
  if (glyphs_.UsesAlternateSet()) {
    out += caps_.enableAcs;
    out += caps_.exitAcs;
    alternateOn_ = false;
  }
  if (ErasesInPen()) {
    // One erase in the colour of most blanks; a larger terminal is erased black around the image.
    const bool larger = termRows_ > kRows || termCols_ > kColumns;
    const std::uint8_t clear = larger ? kBlackOnBlack : MostCommonBlankAttr(image);
    SetPen(clear, out);
    out += "\x1b[2J";
    shown_.fill(Cell{kBlank, clear});
    repaintAll_ = false;
  } else {
    // Erasing would show the terminal's default background: every cell is written.
    repaintAll_ = true;
    PaintOutsideImage(out);
  }
}

void TerminalRenderer::PaintOutsideImage(std::string& out) {
  if (termRows_ <= kRows && termCols_ <= kColumns) return;
  SetPen(kBlackOnBlack, out);
  for (int row = 1; row <= termRows_; ++row) {
    for (int column = row <= kRows ? kColumns + 1 : 1; column <= termCols_; ++column) {
      if (!SkipsCell(row, column)) PutCell(row, column, Cell{kBlank, kBlackOnBlack}, out);
    }
  }
}

bool TerminalRenderer::Changed(int row, int column, const Cell& wanted) const {
  return repaintAll_ || shown_[(row - 1) * kColumns + (column - 1)] != wanted;
}

// The terminal's bottom-right cell, where writing would scroll the screen (autowrap without
// the late wrap), is left alone.
bool TerminalRenderer::SkipsCell(int row, int column) const {
  return row == termRows_ && column == termCols_ && caps_.autoMargins && !caps_.lateWrap;
}

// The length of the run of changed blank cells of one attribute from (row, column) when erasing
// it (ECH) is shorter than writing it; else 0.
int TerminalRenderer::BlankRun(const ScreenImage& image, int row, int column) const {
  if (!ErasesInPen() || !caps_.eraseChars) return 0;
  const Cell first = Normalized(image.At(row, column));
  if (first.code != kBlank || (first.attr & kBlinkBit) != 0) return 0;
  if (caps_.colors == ColorDepth::None && first.attr != 0) return 0;  // erasing clears reverse video
  int end = column;
  while (end <= VisibleColumns() && Normalized(image.At(row, end)) == first && Changed(row, end, first)) ++end;
  const int n = end - column;
  const std::size_t erase = CsiSize(n);
  const std::size_t moveOn = end <= VisibleColumns() ? CsiSize(n) : 0;
  return erase + moveOn < static_cast<std::size_t>(n) ? n : 0;
}

// The cursor is hidden before the first move among the changes: a change that only writes on
// from where the cursor stands (a typed character) leaves it shown.
void TerminalRenderer::DrawChangedCells(const ScreenImage& image, std::string& out) {
  drawing_ = true;
  DrawCells(image, out);
  drawing_ = false;
}

// After a full repaint every cell is compared; otherwise only those the image says were written.
void TerminalRenderer::DrawCells(const ScreenImage& image, std::string& out) {
  for (int row = 1; row <= VisibleRows(); ++row) {
    const int last = compareAll_ ? VisibleColumns() : std::min(VisibleColumns(), image.touched.Last(row));
    for (int column = compareAll_ ? 1 : image.touched.First(row); column <= last;) {
      const Cell wanted = Normalized(image.At(row, column));
      if (!Changed(row, column, wanted)) {
        ++column;
        continue;
      }
      if (const int run = BlankRun(image, row, column); run > 0) {
        MoveTo(row, column, out);
        SetPen(wanted.attr, out);
        out += Csi(run, 'X');  // the cursor stays
        std::fill_n(&Shown(row, column), run, wanted);
        column += run;
        continue;
      }
      if (!SkipsCell(row, column)) {
        PutCell(row, column, wanted, out);
        Shown(row, column) = wanted;
        if (const int run = RepeatRun(image, row, column); run > 0) {
          out += Csi(run, 'b');  // the same as writing the character `run` times more
          std::fill_n(&Shown(row, column + 1), run, wanted);
          column += run;
          // A terminal that ignores the repeat leaves the cursor behind: the next move is
          // absolute, so a missed repeat costs only its own run.
          cursorKnown_ = false;
        }
      }
      ++column;
    }
  }
}

// How many of the cells after (row, column) change to the same cell, when repeating the
// character (REP) is shorter than writing them; else 0. Only a plain ASCII character is
// repeated: many terminals repeat nothing else.
int TerminalRenderer::RepeatRun(const ScreenImage& image, int row, int column) const {
  if (!caps_.repeatChar) return 0;
  const Cell first = Normalized(image.At(row, column));
  const Glyph& glyph = glyphs_.Of(first.code);
  if (glyph.alternate || glyph.size != 1 || static_cast<unsigned char>(glyph.data[0]) >= 0x80) {
    return 0;
  }
  int end = column + 1;
  while (end <= VisibleColumns() && !SkipsCell(row, end) && Normalized(image.At(row, end)) == first &&
         Changed(row, end, first)) {
    ++end;
  }
  int n = end - column - 1;
  // Some terminals (libvterm 0.1) take a REP that ends next to the last column for one that
  // reaches it, and wrap the next character: such a run stops one cell earlier.
  if (column + n == termCols_ - 1) --n;
  return n > 0 && CsiSize(n) + CursorPositionSize(row, column + n + 1) < static_cast<std::size_t>(n)
             ? n
             : 0;
}

// Writes one cell at (row, column), as normalized: its pen, its character set, its glyph.
void TerminalRenderer::PutCell(int row, int column, const Cell& cell, std::string& out) {
  const Glyph& glyph = glyphs_.Of(cell.code);
  SetPen(cell.attr, out);
  SetAlternate(glyph.alternate, out);
  MoveTo(row, column, out);
  out += glyph.Bytes();
  if (column == termCols_) {
    cursorKnown_ = false;  // at the margin: pending wrap or wrapped, depending on the terminal
  } else {
    cursorCol_ = column + 1;
  }
}

void TerminalRenderer::MoveTo(int row, int column, std::string& out) {
  if (cursorKnown_ && row == cursorRow_ && column == cursorCol_) return;  // writing on
  std::optional<CursorSpot> from;
  if (cursorKnown_) from = CursorSpot{cursorRow_, cursorCol_};
  // The cells in between may simply be written again when they are in the pen's colours.
  std::optional<std::string> rewrite;
  if (cursorKnown_ && !repaintAll_ && pen_.known && row == cursorRow_ && column > cursorCol_ &&
      column - cursorCol_ <= kMaxRewrite) {
    rewrite.emplace();
    for (int k = cursorCol_; k < column; ++k) {
      const Cell& cell = Shown(row, k);
      const Glyph& glyph = glyphs_.Of(cell.code);
      if (cell.attr != pen_.attr || glyph.alternate != alternateOn_) {
        rewrite.reset();
        break;
      }
      *rewrite += glyph.Bytes();
    }
  }
  if (drawing_) HideCursor(out);
  AppendCursorMove(out, from, {row, column}, rewrite ? std::optional<std::string_view>(*rewrite) : std::nullopt);
  cursorKnown_ = true;
  cursorRow_ = row;
  cursorCol_ = column;
}

void TerminalRenderer::SetPen(std::uint8_t attr, std::string& out) {
  if (pen_.known && pen_.attr == attr) return;
  out += SgrChange(caps_.colors, pen_.known ? std::optional<std::uint8_t>(pen_.attr) : std::nullopt, attr);
  pen_.known = true;
  pen_.attr = attr;
}

void TerminalRenderer::SetAlternate(bool on, std::string& out) {
  if (on == alternateOn_) return;
  out += on ? caps_.enterAcs : caps_.exitAcs;
  alternateOn_ = on;
}

void TerminalRenderer::HideCursor(std::string& out) {
  if (visibility_ == Visibility::Hidden) return;
  out += kHide;
  visibility_ = Visibility::Hidden;
}

void TerminalRenderer::PlaceCursor(const ScreenImage& image, std::string& out) {
  const int row = std::clamp(image.cursorRow, 1, kRows);
  const int column = std::clamp(image.cursorColumn, 1, kColumns);  // the row-full state shows on 80
  if (image.cursor == CursorShape::Hidden || row > termRows_ || column > termCols_) {
    HideCursor(out);
    return;
  }
  MoveTo(row, column, out);
  if (caps_.shapes != CursorShapes::None && (!shapeKnown_ || shape_ != image.cursor)) {
    out += ShapeSequence(caps_.shapes, image.cursor);
    shape_ = image.cursor;
    shapeKnown_ = true;
    shapeEverSet_ = true;
  }
  if (visibility_ != Visibility::Shown) {
    out += kShow;
    visibility_ = Visibility::Shown;
  }
}

}  // namespace envelope::platform
