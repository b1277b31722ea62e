// The pages a LaserJet would print from a PCL byte stream: for each page its paper and the runs
// of glyphs placed on it. Positions are in PCL units (dots, 1/300 in) from the top-left corner
// of the paper as the page is seen (for landscape: the paper turned, long edge on top), y being
// the baseline. Characters are the job's own bytes, in the symbol set of their font (PC-8, code
// page 437, unless the job selected another).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codepage/symbol_sets.hpp"

namespace envelope::pcl {

inline constexpr int kDotsPerInch = 300;

enum class Paper : std::uint8_t { Letter, A4, Com10, Monarch, DL, C5 };

struct PaperSize {
  Paper paper;
  const char* name;       // the media option's name: "letter", "a4", "com10", "monarch", "dl", "c5"
  int pclCode;            // the ESC &l#A code
  int shortDots;          // the paper's short edge
  int longDots;           // the paper's long edge
  int landscapeOffset;    // dots between the paper's edge and the landscape logical page
  int portraitOffset;     // the same for the portrait logical page (its left and right edges)
};

const PaperSize& SizeOf(Paper paper);
std::optional<Paper> PaperFromName(std::string_view name);  // in any letter case
std::optional<Paper> PaperFromPclCode(int code);

enum class Orientation : std::uint8_t { Portrait, Landscape };
enum class Typeface : std::uint8_t { Courier, CgTimes };
enum class Spacing : std::uint8_t { Fixed, Proportional };
// The printer holds each typeface in two stroke weights.
enum class Weight : std::uint8_t { Medium, Bold };

struct Font {
  Typeface typeface = Typeface::Courier;
  Spacing spacing = Spacing::Fixed;
  double pointSize = 12.0;  // the glyphs' height
  double pitch = 10.0;      // characters per inch of a fixed font; 0 for a proportional one
  Weight weight = Weight::Medium;
  codepage::SymbolSet symbolSet = codepage::SymbolSet::Pc8;  // what the bytes of its text stand for
  bool operator==(const Font&) const = default;
};

// Glyphs drawn one after another on one baseline in one font: glyph i of `text` stands at
// x + the sum of advances[0..i-1]. Spaces and tabs are not glyphs: a run ends before them.
struct Run {
  Font font;
  int x = 0;  // dots from the left edge of the page as seen
  int y = 0;  // the baseline, dots from the top edge of the page as seen
  std::string text;           // bytes of font.symbolSet, one per glyph
  std::vector<int> advances;  // dots, one per glyph
  bool operator==(const Run&) const = default;
};

// Clipped lines noted on one page, however many it has (a line spacing of a ten-thousandth of
// an inch puts millions of lines on a page): the rest are counted.
inline constexpr std::size_t kMaxPageClippedLines = 1024;

// A line whose text ran past the right edge: how many characters (spaces included) printed
// before the first glyph that did not.
struct ClippedLine {
  int line = 0;
  int characters = 0;
  bool operator==(const ClippedLine&) const = default;
};

// Where a page's text came from, for the warnings about how a job lands on the paper
// (pcl/layout_warnings.hpp). Lines are counted within one envelope's job, from the first line
// after its last command before any text, so the program's five address lines are lines 1-5.
struct PageSource {
  int envelope = 1;        // the job it belongs to: a printer reset after text starts the next one
  int firstLine = 0;       // the line of its first glyph
  bool continued = false;  // the text of the previous page ran down onto this one
  std::vector<ClippedLine> clipped;  // at most kMaxPageClippedLines
  std::size_t moreClipped = 0;       // clipped lines beyond those, only counted
  bool operator==(const PageSource&) const = default;
};

struct Page {
  Paper paper = Paper::Letter;
  Orientation orientation = Orientation::Portrait;
  int widthDots = 0;   // of the page as seen: the long edge in landscape
  int heightDots = 0;
  std::vector<Run> runs;
  PageSource source;
  bool operator==(const Page&) const = default;
};

// How far a glyph moves the cursor in a proportional font, in dots. The drawing side answers
// from the face it draws with; a fixed font moves every glyph by the HMI and never asks. Without
// one the interpreter takes DefaultGlyphMetrics (pcl/default_metrics.hpp). Codes are every byte
// that prints: 01h-1Fh control glyphs included, never 20h (a space is a cursor move).
class GlyphMetrics {
 public:
  virtual ~GlyphMetrics() = default;
  virtual int AdvanceDots(const Font& font, std::uint8_t code) const = 0;
};

}  // namespace envelope::pcl
