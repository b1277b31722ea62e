// Turns screen images into terminal output: the bytes that take the terminal from what it shows
// now to the next image. Pure: it keeps what it last sent and does no I/O.
//
// The 80 x 25 image sits at the top-left of the terminal. Every cell is drawn with both of its
// colours set explicitly (on a terminal without colours, in its own); the rest of a larger
// terminal is kept black; on a smaller terminal only what fits is drawn, and nothing is ever
// written past the last column or row. Glyphs are written as the GlyphSet of the caps has them.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/terminal/render_caps.hpp"
#include "platform/terminal/terminal_glyphs.hpp"
#include "platform/screen_image.hpp"

namespace envelope::platform {

class TerminalRenderer {
 public:
  explicit TerminalRenderer(const RenderCaps& caps);

  // The bytes that make a terminal of termRows x termCols show `image`. A size other than the
  // last one repaints everything. Where the image's cells are tracked, only those written since
  // the previous image (image.touched) are compared with what the terminal shows, unless its
  // content is unknown: the images must then come here one after the other, each of them.
  std::string Render(const ScreenImage& image, int termRows, int termCols);

  // The terminal's content is unknown (first use, after a stop): the next Render repaints
  // everything it can and blanks the rest of a larger terminal.
  void Invalidate();

  // The bytes that hand the terminal back: default colours, the cursor visible in the terminal's
  // default shape, at the cursor of the last image. Empty while nothing has been rendered.
  std::string RestoreSequence() const;
  // Changes whenever RestoreSequence() would give other bytes than before.
  unsigned RestoreGeneration() const { return restoreGeneration_; }

 private:
  struct Pen {
    bool known = false;
    std::uint8_t attr = 0;
  };
  enum class Visibility : std::uint8_t { Unknown, Hidden, Shown };

  void BeginFullRepaint(const ScreenImage& image, std::string& out);
  void PaintOutsideImage(std::string& out);
  void DrawChangedCells(const ScreenImage& image, std::string& out);
  void DrawCells(const ScreenImage& image, std::string& out);
  void PlaceCursor(const ScreenImage& image, std::string& out);

  int VisibleRows() const;
  int VisibleColumns() const;
  Cell& Shown(int row, int column) { return shown_[(row - 1) * kColumns + (column - 1)]; }
  bool Changed(int row, int column, const Cell& wanted) const;
  bool SkipsCell(int row, int column) const;
  int BlankRun(const ScreenImage& image, int row, int column) const;
  int RepeatRun(const ScreenImage& image, int row, int column) const;
  Cell Normalized(Cell cell) const;
  bool ErasesInPen() const;
  std::uint8_t MostCommonBlankAttr(const ScreenImage& image) const;
  void PutCell(int row, int column, const Cell& cell, std::string& out);
  void SetAlternate(bool on, std::string& out);
  void MoveTo(int row, int column, std::string& out);
  void SetPen(std::uint8_t attr, std::string& out);
  void HideCursor(std::string& out);

  RenderCaps caps_;
  GlyphSet glyphs_;
  std::array<std::uint8_t, 256> visibleAttr_{};  // VisibleAttr of every attribute, for the depth

  // What the terminal shows (valid_), at which size.
  bool valid_ = false;
  bool everRendered_ = false;
  bool repaintAll_ = false;  // every image cell counts as changed (no erase was possible)
  bool compareAll_ = false;  // a full repaint: the image's record of written cells does not count
  int termRows_ = 0;
  int termCols_ = 0;
  std::array<Cell, kRows * kColumns> shown_{};

  // The terminal's drawing state.
  Pen pen_;
  bool alternateOn_ = false;  // inside the alternate character set
  bool cursorKnown_ = false;
  int cursorRow_ = 1;
  int cursorCol_ = 1;
  Visibility visibility_ = Visibility::Unknown;
  bool drawing_ = false;  // inside DrawChangedCells
  bool shapeKnown_ = false;
  bool shapeEverSet_ = false;
  CursorShape shape_ = CursorShape::Hidden;

  // For RestoreSequence.
  int lastCursorRow_ = 1;
  int lastCursorCol_ = 1;
  unsigned restoreGeneration_ = 0;
  bool restoreHadShape_ = false;  // what the last generation was made of
  int restoreRows_ = 0;
  int restoreCols_ = 0;
};

}  // namespace envelope::platform
