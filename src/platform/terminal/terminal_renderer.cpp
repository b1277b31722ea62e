#include "platform/terminal/terminal_renderer.hpp"

#include <algorithm>

#include "codepage/screen_glyphs.hpp"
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

// Code 0 draws a blank just like code 32.
Cell Normalized(Cell cell) {
  if (cell.code == 0) cell.code = kBlank;
  return cell;
}

std::string Csi(int n, char final) { return "\x1b[" + std::to_string(n) + final; }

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

// The attribute of most blank cells (blink aside): what a full repaint clears the screen with.
std::uint8_t MostCommonBlankAttr(const ScreenImage& image) {
  std::array<int, 128> count{};
  for (const Cell& raw : image.cells) {
    const Cell cell = Normalized(raw);
    if (cell.code == kBlank && (cell.attr & kBlinkBit) == 0) ++count[cell.attr];
  }
  const auto best = std::max_element(count.begin(), count.end());
  return *best == 0 ? kBlackOnBlack : static_cast<std::uint8_t>(best - count.begin());
}

}  // namespace

TerminalRenderer::TerminalRenderer(const RenderCaps& caps) : caps_(caps) {}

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
  everRendered_ = true;
  lastCursorRow_ = std::clamp(image.cursorRow, 1, kRows);
  lastCursorCol_ = std::clamp(image.cursorColumn, 1, kColumns);
  return out;
}

std::string TerminalRenderer::RestoreSequence() const {
  if (!everRendered_) return {};
  std::string out = "\x1b[0m";
  out += CursorPosition({std::min(lastCursorRow_, VisibleRows()), std::min(lastCursorCol_, VisibleColumns())});
  out += kShow;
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
  if (caps_.backColorErase) {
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
      if (!SkipsCell(row, column)) Put(row, column, " ", out);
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
  if (!caps_.backColorErase || !caps_.eraseChars) return 0;
  const Cell first = Normalized(image.At(row, column));
  if (first.code != kBlank || (first.attr & kBlinkBit) != 0) return 0;
  int end = column;
  while (end <= VisibleColumns() && Normalized(image.At(row, end)) == first && Changed(row, end, first)) ++end;
  const int n = end - column;
  const std::size_t erase = Csi(n, 'X').size();
  const std::size_t moveOn = end <= VisibleColumns() ? Csi(n, 'C').size() : 0;
  return erase + moveOn < static_cast<std::size_t>(n) ? n : 0;
}

// The cursor is hidden before the first move among the changes: a change that only writes on
// from where the cursor stands (a typed character) leaves it shown.
void TerminalRenderer::DrawChangedCells(const ScreenImage& image, std::string& out) {
  drawing_ = true;
  DrawCells(image, out);
  drawing_ = false;
}

void TerminalRenderer::DrawCells(const ScreenImage& image, std::string& out) {
  for (int row = 1; row <= VisibleRows(); ++row) {
    for (int column = 1; column <= VisibleColumns();) {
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
        SetPen(wanted.attr, out);
        const std::string_view glyph = codepage::Cp437Utf8(wanted.code);
        Put(row, column, glyph, out);
        Shown(row, column) = wanted;
        if (const int run = RepeatRun(image, row, column, glyph.size()); run > 0) {
          out += Csi(run, 'b');  // the same as writing the glyph `run` times more
          std::fill_n(&Shown(row, column + 1), run, wanted);
          column += run;
          if (column == termCols_) {
            cursorKnown_ = false;  // at the margin, as after writing there
          } else {
            cursorCol_ = column + 1;
          }
        }
      }
      ++column;
    }
  }
}

// How many of the cells after (row, column) change to the same cell, when repeating the glyph
// (REP) is shorter than writing them; else 0.
int TerminalRenderer::RepeatRun(const ScreenImage& image, int row, int column, std::size_t glyphBytes) const {
  if (!caps_.repeatChar) return 0;
  const Cell first = Normalized(image.At(row, column));
  int end = column + 1;
  while (end <= VisibleColumns() && !SkipsCell(row, end) && Normalized(image.At(row, end)) == first &&
         Changed(row, end, first)) {
    ++end;
  }
  int n = end - column - 1;
  // Some terminals (libvterm 0.1) take a REP that ends next to the last column for one that
  // reaches it, and wrap the next character: such a run stops one cell earlier.
  if (column + n == termCols_ - 1) --n;
  return n > 0 && Csi(n, 'b').size() < static_cast<std::size_t>(n) * glyphBytes ? n : 0;
}

// Writes one glyph at (row, column) in the current pen.
void TerminalRenderer::Put(int row, int column, std::string_view glyph, std::string& out) {
  MoveTo(row, column, out);
  out += glyph;
  if (column == termCols_) {
    cursorKnown_ = false;  // at the margin: pending wrap or wrapped, depending on the terminal
  } else {
    cursorCol_ = column + 1;
  }
}

void TerminalRenderer::MoveTo(int row, int column, std::string& out) {
  std::optional<CursorSpot> from;
  if (cursorKnown_) from = CursorSpot{cursorRow_, cursorCol_};
  // The cells in between may simply be written again when they are in the pen's colours.
  std::optional<std::string> rewrite;
  if (cursorKnown_ && !repaintAll_ && pen_.known && row == cursorRow_ && column > cursorCol_ &&
      column - cursorCol_ <= kMaxRewrite) {
    rewrite.emplace();
    for (int k = cursorCol_; k < column; ++k) {
      const Cell& cell = Shown(row, k);
      if (cell.attr != pen_.attr) {
        rewrite.reset();
        break;
      }
      *rewrite += codepage::Cp437Utf8(cell.code);
    }
  }
  const std::string move = CursorMove(from, {row, column}, rewrite ? std::optional<std::string_view>(*rewrite) : std::nullopt);
  if (drawing_ && !move.empty()) HideCursor(out);
  out += move;
  cursorKnown_ = true;
  cursorRow_ = row;
  cursorCol_ = column;
}

void TerminalRenderer::SetPen(std::uint8_t attr, std::string& out) {
  out += SgrChange(caps_.colors, pen_.known ? std::optional<std::uint8_t>(pen_.attr) : std::nullopt, attr);
  pen_.known = true;
  pen_.attr = attr;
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
