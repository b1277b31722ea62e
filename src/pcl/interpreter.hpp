// Reads a PCL byte stream as a LaserJet does and places its text on pages. Bytes may come in
// any chunking: the pages are the same. A page is emitted when it is ejected (FF, ESC &l#H,
// perforation skip, ESC E, a change of orientation or page size) and only if a glyph was drawn
// on it; Finish() ejects the last one. The state (fonts, margins, cursor, paper) carries over
// between Feed calls, so one interpreter can read a run of jobs and hand out the pages of each
// with TakePages().
//
// Besides text and the page format it reads the cursor moves (rows and columns, decipoints and
// PCL units), the stroke weight and the symbol set (ESC ( #L: the sets of
// codepage/symbol_sets.hpp; one the printer does not hold leaves the set as it is). Raster graphics and HP-GL/2 are not drawn: their data is
// consumed, never printed as text, and a raster image still moves the cursor down by its rows.
//
// Positions are kept exactly (fractions of a dot) and rounded half up to the dot only in the
// runs: the first baseline, 0.5 in + 3/4 of 1/6 in = 187.5 dots, is placed at 188.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "pcl/escape_parser.hpp"
#include "pcl/font_selection.hpp"
#include "pcl/logical_page.hpp"
#include "pcl/page.hpp"

namespace envelope::pcl {

// Glyphs kept on one page, however many the job draws there (overprinting in one place, as at
// an HMI of 0, draws without end): a page holds what it can show, and text beyond it is not
// drawn, as a printer's full page memory drops it. The page's memory stays bounded.
inline constexpr std::size_t kMaxPageGlyphs = 65536;

class Interpreter {
 public:
  // `media` is the printer's paper setting, used until a job selects a page size (ESC &l#A) and
  // again after each reset. Without `metrics`, proportional glyphs advance by the built-in
  // Times widths (DefaultGlyphMetrics). `metrics` must outlive the interpreter.
  explicit Interpreter(Paper media = Paper::Letter, const GlyphMetrics* metrics = nullptr);

  void Feed(std::string_view bytes);
  void Feed(std::uint8_t byte);

  // From now on each page is handed to `handler` as it is ejected, instead of being kept for
  // TakePages(): what the interpreter holds is then the page being read, whatever the job.
  using PageHandler = std::function<void(Page&& page)>;
  void HandPagesTo(PageHandler handler) { handler_ = std::move(handler); }

  // The pages completed since the last call, in order.
  std::vector<Page> TakePages();
  // The end of the stream: an unfinished command is dropped, the current page is ejected if it
  // holds marks; returns every page not taken yet. Feeding may go on afterwards.
  std::vector<Page> Finish();

  bool PageHoldsMarks() const { return !page_.runs.empty(); }

 private:
  struct Handler;
  static const Handler kHandlers[];

  void OnCommand(const Command& c);
  void OnText(std::uint8_t byte, bool transparent);

  // Printer state.
  void Reset();
  void ResetPageFormat();
  void Home();
  void Eject();
  double FirstBaseline() const;
  double DefaultTextLength() const;
  double RightLimit() const;
  Font ActiveFont() const { return FontOf(secondaryActive_ ? secondary_ : primary_); }
  void FontChanged(bool secondary);

  // Text.
  void PrintGlyph(std::uint8_t code);
  void Space();
  void Tab();
  void Backspace();
  void CarriageReturn();
  void LineFeed();
  void FormFeed();
  void MoveDown(double dots);
  void ShiftFont(bool secondary);

  // Commands (PCL names in the .cpp).
  void ResetCommand(const Command& c);
  void OrientationCommand(const Command& c);
  void PaperSource(const Command& c);
  void PageSize(const Command& c);
  void TopMargin(const Command& c);
  void TextLength(const Command& c);
  void LinesPerInch(const Command& c);
  void VmiCommand(const Command& c);
  void LeftMargin(const Command& c);
  void RightMargin(const Command& c);
  void Row(const Command& c);
  void Column(const Command& c);
  void HorizontalDecipoints(const Command& c);
  void VerticalDecipoints(const Command& c);
  void HorizontalDots(const Command& c);
  void VerticalDots(const Command& c);
  void MoveX(const Command& c, double unit);
  void MoveY(const Command& c, double unit);
  void RasterResolution(const Command& c);
  void RasterRow(const Command& c);
  void RasterOffset(const Command& c);
  void EnterHpgl(const Command& c);
  void LeaveHpgl(const Command& c);
  void HmiCommand(const Command& c);
  void PrimarySpacing(const Command& c);
  void PrimaryTypeface(const Command& c);
  void PrimaryPitch(const Command& c);
  void PrimaryHeight(const Command& c);
  void SecondarySpacing(const Command& c);
  void SecondaryTypeface(const Command& c);
  void SecondaryPitch(const Command& c);
  void SecondaryHeight(const Command& c);
  void PrimaryStrokeWeight(const Command& c);
  void SecondaryStrokeWeight(const Command& c);
  void SymbolSetCommand(const Command& c);

  Paper media_;
  const GlyphMetrics* metrics_;
  EscapeParser parser_;

  Paper paper_;
  int orientation_ = 0;  // 0 portrait, 1 landscape, 2 and 3 the same turned over
  LogicalPage logical_;
  double topMargin_ = 0;   // dots below the top of the logical page
  double textLength_ = 0;  // dots below the top margin
  double leftMargin_ = 0;  // dots right of the left edge of the logical page
  double rightMargin_ = 0;
  double vmi_ = 0;
  double hmi_ = 0;
  FontAttributes primary_;
  FontAttributes secondary_;
  bool secondaryActive_ = false;
  double x_ = 0;  // the cursor, on the logical page; y_ is the baseline
  double y_ = 0;
  bool dropping_ = false;  // text went past the right margin: drop it up to the next CR
  double rasterRow_ = 0;   // dots one raster row moves the cursor down
  bool hpgl_ = false;      // in HP-GL/2: its commands are consumed up to ESC %#A or ESC E

  // Where the text stands in the job, for the page's source.
  int envelope_ = 1;
  bool jobMarked_ = false;      // a glyph was drawn since the last reset
  int line_ = 1;
  bool commandOnLine_ = false;  // a command on this line, before any text of the job
  int lineCharacters_ = 0;      // printed on this line since the last CR or LF
  void CharacterDropped();
  int clippedLine_ = -1;  // the line last noted as clipped on this page

  Page page_;
  std::size_t pageGlyphs_ = 0;  // glyphs kept on page_
  bool runOpen_ = false;  // the last run of page_ may take the next glyph
  int runEnd_ = 0;        // where that run's next glyph would stand
  std::vector<Page> pages_;
  PageHandler handler_;
};

std::vector<Page> InterpretPcl(std::string_view bytes, Paper media = Paper::Letter,
                               const GlyphMetrics* metrics = nullptr);

}  // namespace envelope::pcl
