#include "pcl/interpreter.hpp"

#include <algorithm>
#include <cmath>

#include "pcl/default_metrics.hpp"

namespace envelope::pcl {
namespace {

constexpr double kDefaultTopMargin = kDotsPerInch / 2.0;
constexpr double kBottomMargin = kDotsPerInch / 2.0;  // kept below the default text length
constexpr double kDefaultVmi = kDotsPerInch / 6.0;
constexpr int kTabColumns = 8;
constexpr double kDecipointsPerInch = 720.0;
constexpr double kDefaultRasterResolution = 75.0;
// The raster resolutions a LaserJet has; another value takes the next one up.
constexpr double kRasterResolutions[] = {75, 100, 150, 200, 300, 600};

constexpr std::uint8_t kNul = 0x00, kBel = 0x07, kBs = 0x08, kHt = 0x09, kLf = 0x0A, kVt = 0x0B,
                       kFf = 0x0C, kCr = 0x0D, kSo = 0x0E, kSi = 0x0F, kSpace = 0x20;

int Dot(double position) { return static_cast<int>(std::floor(position + 0.5)); }

// The value without fraction and sign, as the printer takes a count or a column.
double Whole(const Command& c) { return std::floor(std::fabs(c.value)); }

const DefaultGlyphMetrics kDefaultMetrics;

}  // namespace

struct Interpreter::Handler {
  char parameter;
  char group;
  char letter;
  void (Interpreter::*act)(const Command&);
};

const Interpreter::Handler Interpreter::kHandlers[] = {
    {0, 0, 'E', &Interpreter::ResetCommand},
    {'&', 'l', 'O', &Interpreter::OrientationCommand},
    {'&', 'l', 'H', &Interpreter::PaperSource},
    {'&', 'l', 'A', &Interpreter::PageSize},
    {'&', 'l', 'E', &Interpreter::TopMargin},
    {'&', 'l', 'F', &Interpreter::TextLength},
    {'&', 'l', 'D', &Interpreter::LinesPerInch},
    {'&', 'l', 'C', &Interpreter::VmiCommand},
    {'&', 'a', 'L', &Interpreter::LeftMargin},
    {'&', 'a', 'M', &Interpreter::RightMargin},
    {'&', 'a', 'R', &Interpreter::Row},
    {'&', 'a', 'C', &Interpreter::Column},
    {'&', 'a', 'H', &Interpreter::HorizontalDecipoints},
    {'&', 'a', 'V', &Interpreter::VerticalDecipoints},
    {'*', 'p', 'X', &Interpreter::HorizontalDots},
    {'*', 'p', 'Y', &Interpreter::VerticalDots},
    {'*', 't', 'R', &Interpreter::RasterResolution},
    {'*', 'b', 'W', &Interpreter::RasterRow},
    {'*', 'b', 'Y', &Interpreter::RasterOffset},
    {'%', 0, 'B', &Interpreter::EnterHpgl},
    {'%', 0, 'A', &Interpreter::LeaveHpgl},
    {'&', 'k', 'H', &Interpreter::HmiCommand},
    {'(', 's', 'P', &Interpreter::PrimarySpacing},
    {'(', 's', 'T', &Interpreter::PrimaryTypeface},
    {'(', 's', 'H', &Interpreter::PrimaryPitch},
    {'(', 's', 'V', &Interpreter::PrimaryHeight},
    {')', 's', 'P', &Interpreter::SecondarySpacing},
    {')', 's', 'T', &Interpreter::SecondaryTypeface},
    {')', 's', 'H', &Interpreter::SecondaryPitch},
    {')', 's', 'V', &Interpreter::SecondaryHeight},
    {'(', 's', 'B', &Interpreter::PrimaryStrokeWeight},
    {')', 's', 'B', &Interpreter::SecondaryStrokeWeight},
};

Interpreter::Interpreter(Paper media, const GlyphMetrics* metrics)
    : media_(media), metrics_(metrics != nullptr ? metrics : &kDefaultMetrics), paper_(media) {
  Reset();
}

void Interpreter::Feed(std::string_view bytes) {
  for (const char b : bytes) Feed(static_cast<std::uint8_t>(b));
}

void Interpreter::Feed(std::uint8_t byte) {
  const Event event = parser_.Feed(byte);
  if (event.kind == Event::Kind::Text) OnText(event.byte, event.transparent);
  if (event.kind == Event::Kind::Command) OnCommand(event.command);
}

std::vector<Page> Interpreter::TakePages() {
  std::vector<Page> taken;
  taken.swap(pages_);
  return taken;
}

std::vector<Page> Interpreter::Finish() {
  parser_.Reset();
  Eject();
  return TakePages();
}

void Interpreter::OnCommand(const Command& c) {
  // In HP-GL/2 only the way back to PCL and the reset are read.
  if (hpgl_ && !(c.parameter == 0 && c.letter == 'E') && !(c.parameter == '%' && c.letter == 'A')) return;
  // ESC ( #L and ESC ) #L, the symbol set (any letter): a choice of characters, not of layout,
  // so it does not restart the job's count of lines.
  if ((c.parameter == '(' || c.parameter == ')') && c.group == 0) return SymbolSetCommand(c);
  for (const Handler& h : kHandlers) {
    if (h.parameter == c.parameter && h.group == c.group && h.letter == c.letter) {
      (this->*h.act)(c);
      break;
    }
  }
  if (!jobMarked_) commandOnLine_ = true;
}

void Interpreter::OnText(std::uint8_t byte, bool transparent) {
  if (hpgl_) return;  // HP-GL/2 commands and labels: consumed, not printed
  if (byte == kSpace) return Space();
  const codepage::SymbolSet set = (secondaryActive_ ? secondary_ : primary_).symbolSet;
  if (transparent || byte > kSpace) {
    // A code another set has no character for is not printed and moves nothing.
    if (set != codepage::SymbolSet::Pc8 && codepage::CharacterOf(set, byte) == 0) return;
    return PrintGlyph(byte);
  }
  switch (byte) {
    case kNul:
    case kBel:
    case kVt: return;
    case kBs: return Backspace();
    case kHt: return Tab();
    case kLf: return LineFeed();
    case kFf: return FormFeed();
    case kCr: return CarriageReturn();
    case kSo: return ShiftFont(true);
    case kSi: return ShiftFont(false);
    default:  // the other control codes print their glyph in the PC sets, nothing in the others
      return codepage::InfoOf(set).pcGraphics ? PrintGlyph(byte) : void();
  }
}

// ---- printer state

void Interpreter::Reset() {
  paper_ = media_;
  orientation_ = 0;
  primary_ = {};
  secondary_ = {};
  secondaryActive_ = false;
  rasterRow_ = kDotsPerInch / kDefaultRasterResolution;
  hpgl_ = false;
  ResetPageFormat();
}

// What a new orientation or page size sets: the logical page, its margins, text length, HMI and
// VMI, and the cursor at the first line.
void Interpreter::ResetPageFormat() {
  logical_ = LogicalPageOf(paper_, (orientation_ & 1) != 0 ? Orientation::Landscape : Orientation::Portrait);
  vmi_ = kDefaultVmi;
  hmi_ = FontHmiDots(ActiveFont());
  topMargin_ = kDefaultTopMargin;
  textLength_ = DefaultTextLength();
  leftMargin_ = 0;
  rightMargin_ = logical_.width;
  Home();
}

// 3/4 of a line below the top margin; a margin and line spacing near the page length would put
// it below the page: it stays on its bottom edge.
double Interpreter::FirstBaseline() const {
  return std::min(topMargin_ + 0.75 * vmi_, static_cast<double>(logical_.length));
}

// Not rounded down to whole lines: the lines per page of every paper (DL 20, Com-10 18) are the
// lines whose baseline stays within this length.
double Interpreter::DefaultTextLength() const {
  return std::max(0.0, logical_.length - topMargin_ - kBottomMargin);
}

void Interpreter::Home() {
  x_ = leftMargin_;
  y_ = FirstBaseline();
  dropping_ = false;
}

void Interpreter::Eject() {
  runOpen_ = false;
  if (page_.runs.empty()) {
    page_.source = PageSource{};  // an unmarked page tells nothing
    clippedLine_ = -1;
    return;
  }
  page_.paper = paper_;
  page_.orientation = (orientation_ & 1) != 0 ? Orientation::Landscape : Orientation::Portrait;
  page_.widthDots = logical_.pageWidth;
  page_.heightDots = logical_.pageHeight;
  page_.source.envelope = envelope_;
  if (handler_) {
    handler_(std::move(page_));
  } else {
    pages_.push_back(std::move(page_));
  }
  page_ = Page{};
  pageGlyphs_ = 0;
  clippedLine_ = -1;
}

// Text stops at the right margin; after a cursor move beyond it, at the edge of the logical page.
double Interpreter::RightLimit() const { return x_ <= rightMargin_ ? rightMargin_ : logical_.width; }

void Interpreter::FontChanged(bool secondary) {
  if (secondary == secondaryActive_) hmi_ = FontHmiDots(ActiveFont());
}

// ---- text

void Interpreter::PrintGlyph(std::uint8_t code) {
  if (dropping_) return CharacterDropped();
  const double limit = RightLimit();
  if (x_ >= limit) {
    dropping_ = true;
    return CharacterDropped();
  }
  const Font font = ActiveFont();
  const double advance =
      font.spacing == Spacing::Fixed ? hmi_ : std::max(0, metrics_->AdvanceDots(font, code));
  const int x = Dot(logical_.offset + x_);
  const int y = Dot(y_);
  x_ += advance;
  if (x_ > limit) dropping_ = true;  // the glyph that crosses the margin is still drawn
  const int next = Dot(logical_.offset + x_);
  x_ = std::min(x_, static_cast<double>(logical_.width));
  if (pageGlyphs_ == kMaxPageGlyphs) {
    runOpen_ = false;
    return;
  }
  ++pageGlyphs_;

  if (page_.runs.empty()) page_.source.firstLine = line_;
  jobMarked_ = true;
  ++lineCharacters_;
  if (!runOpen_ || page_.runs.back().font != font || page_.runs.back().y != y || runEnd_ != x) {
    page_.runs.push_back(Run{font, x, y, {}, {}});
    runOpen_ = true;
  }
  Run& run = page_.runs.back();
  run.text.push_back(static_cast<char>(code));
  run.advances.push_back(next - x);
  runEnd_ = next;
}

void Interpreter::Space() {
  runOpen_ = false;
  if (dropping_) return;
  const double limit = RightLimit();
  if (x_ >= limit) {
    dropping_ = true;
    return;
  }
  x_ += hmi_;
  ++lineCharacters_;
  if (x_ > limit) dropping_ = true;
  x_ = std::min(x_, static_cast<double>(logical_.width));
}

// A glyph past the edge; the line is noted once.
void Interpreter::CharacterDropped() {
  if (clippedLine_ == line_) return;
  clippedLine_ = line_;
  auto& clipped = page_.source.clipped;
  if (clipped.size() < kMaxPageClippedLines) {
    clipped.push_back({line_, lineCharacters_});
  } else {
    ++page_.source.moreClipped;
  }
}

// Tab stops every 8 columns from the left margin; none past the right margin.
void Interpreter::Tab() {
  runOpen_ = false;
  const double step = kTabColumns * hmi_;
  if (dropping_ || step <= 0) return;
  const double stop = leftMargin_ + (std::floor((x_ - leftMargin_) / step) + 1) * step;
  x_ = std::min(stop, RightLimit());
}

void Interpreter::Backspace() {
  if (x_ > leftMargin_) x_ = std::max(x_ - hmi_, leftMargin_);
}

void Interpreter::CarriageReturn() {
  x_ = leftMargin_;
  lineCharacters_ = 0;
  dropping_ = false;
}

// Perforation skip: a line feed that goes below the text length continues on the next page.
void Interpreter::LineFeed() {
  line_ = commandOnLine_ ? 1 : line_ + 1;
  commandOnLine_ = false;
  lineCharacters_ = 0;
  y_ += vmi_;
  if (y_ > topMargin_ + textLength_) {
    const bool ranOver = PageHoldsMarks();
    Eject();
    page_.source.continued = ranOver;
    y_ = FirstBaseline();
  }
}

// Down by raster rows: within the logical page, no perforation skip.
void Interpreter::MoveDown(double dots) { y_ = std::min(y_ + dots, static_cast<double>(logical_.length)); }

void Interpreter::FormFeed() {
  Eject();
  y_ = FirstBaseline();
}

void Interpreter::ShiftFont(bool secondary) {
  if (secondary == secondaryActive_) return;
  secondaryActive_ = secondary;
  hmi_ = FontHmiDots(ActiveFont());
}

// ---- commands

// ESC E: prints a page that holds marks, then the power-on settings.
void Interpreter::ResetCommand(const Command&) {
  Eject();
  Reset();
  if (jobMarked_) ++envelope_;
  jobMarked_ = false;
}

// ESC &l#O: 0 portrait, 1 landscape, 2 and 3 the same turned over; the current one is ignored.
void Interpreter::OrientationCommand(const Command& c) {
  const double value = Whole(c);
  if (value > 3 || static_cast<int>(value) == orientation_) return;
  Eject();
  orientation_ = static_cast<int>(value);
  ResetPageFormat();
}

// ESC &l#H: 0 ejects the page; the other values pick a paper source, which ejects it too.
void Interpreter::PaperSource(const Command&) {
  Eject();
  Home();
}

// ESC &l#A: page size; codes of papers the printer does not know are ignored.
void Interpreter::PageSize(const Command& c) {
  const std::optional<Paper> paper = PaperFromPclCode(static_cast<int>(Whole(c)));
  if (!paper) return;
  Eject();
  paper_ = *paper;
  ResetPageFormat();
}

// ESC &l#E: top margin in lines; resets the text length to fit it.
void Interpreter::TopMargin(const Command& c) {
  const double margin = Whole(c) * vmi_;
  if (margin > logical_.length) return;
  topMargin_ = margin;
  textLength_ = DefaultTextLength();
}

// ESC &l#F: text length in lines below the top margin.
void Interpreter::TextLength(const Command& c) {
  const double length = Whole(c) * vmi_;
  if (length <= 0 || topMargin_ + length > logical_.length) return;
  textLength_ = length;
}

// ESC &l#D: lines per inch.
void Interpreter::LinesPerInch(const Command& c) {
  const double lines = std::fabs(c.value);
  if (lines == 0 || kDotsPerInch / lines > logical_.length) return;
  vmi_ = kDotsPerInch / lines;
}

// ESC &l#C: line spacing in 1/48 in.
void Interpreter::VmiCommand(const Command& c) {
  const double vmi = std::fabs(c.value) * kDotsPerInch / 48.0;
  if (vmi > logical_.length) return;
  vmi_ = vmi;
}

// ESC &a#L: left margin at column # of the current HMI; the cursor moves right to it.
void Interpreter::LeftMargin(const Command& c) {
  const double margin = Whole(c) * hmi_;
  if (margin >= rightMargin_) return;
  leftMargin_ = margin;
  x_ = std::max(x_, margin);
}

// ESC &a#M: right margin at the right edge of column #.
void Interpreter::RightMargin(const Command& c) {
  const double margin = std::min((Whole(c) + 1) * hmi_, static_cast<double>(logical_.width));
  if (margin <= leftMargin_) return;
  rightMargin_ = margin;
  x_ = std::min(x_, margin);
}

// ESC &a#R: to row # (row 0 is the first line below the top margin); with a sign, # rows on.
void Interpreter::Row(const Command& c) {
  const double y = c.hasSign ? y_ + c.value * vmi_ : FirstBaseline() + c.value * vmi_;
  y_ = std::clamp(y, 0.0, static_cast<double>(logical_.length));
}

// ESC &a#C: to column # from the left edge of the logical page; with a sign, # columns on.
void Interpreter::Column(const Command& c) {
  const double x = c.hasSign ? x_ + c.value * hmi_ : c.value * hmi_;
  x_ = std::clamp(x, 0.0, static_cast<double>(logical_.width));
  dropping_ = false;
}

// ESC &a#H / ESC &a#V: to # decipoints (1/720 in); with a sign, # decipoints on.
void Interpreter::HorizontalDecipoints(const Command& c) { MoveX(c, kDotsPerInch / kDecipointsPerInch); }
void Interpreter::VerticalDecipoints(const Command& c) { MoveY(c, kDotsPerInch / kDecipointsPerInch); }

// ESC *p#X / ESC *p#Y: to # PCL units (dots); with a sign, # dots on.
void Interpreter::HorizontalDots(const Command& c) { MoveX(c, 1); }
void Interpreter::VerticalDots(const Command& c) { MoveY(c, 1); }

// Across from the left edge of the logical page, within it; a move clears the dropping of text
// past the right margin, as a column move does.
void Interpreter::MoveX(const Command& c, double unit) {
  const double x = c.hasSign ? x_ + c.value * unit : c.value * unit;
  x_ = std::clamp(x, 0.0, static_cast<double>(logical_.width));
  dropping_ = false;
}

// Down from the top margin (not from the first baseline, as rows are), within the logical page.
void Interpreter::MoveY(const Command& c, double unit) {
  const double y = c.hasSign ? y_ + c.value * unit : topMargin_ + c.value * unit;
  y_ = std::clamp(y, 0.0, static_cast<double>(logical_.length));
}

// ESC *t#R: raster resolution in dots per inch.
void Interpreter::RasterResolution(const Command& c) {
  const double* const end = std::end(kRasterResolutions);
  const double* const r = std::lower_bound(std::begin(kRasterResolutions), end, std::fabs(c.value));
  rasterRow_ = kDotsPerInch / (r == end ? *(end - 1) : *r);
}

// Raster graphics are not drawn. Their rows (ESC *b#W, the data skipped by the parser) and row
// offsets (ESC *b#Y) move the cursor down as the printed image would; the start and the end of
// an image (ESC *r#A, ESC *rB) move nothing and are ignored like any unknown command.
void Interpreter::RasterRow(const Command&) { MoveDown(rasterRow_); }
void Interpreter::RasterOffset(const Command& c) { MoveDown(Whole(c) * rasterRow_); }

// ESC %#B enters HP-GL/2, ESC %#A goes back to PCL with the cursor where it was.
void Interpreter::EnterHpgl(const Command&) { hpgl_ = true; }
void Interpreter::LeaveHpgl(const Command&) { hpgl_ = false; }

// ESC &k#H: HMI in 1/120 in.
void Interpreter::HmiCommand(const Command& c) { hmi_ = std::fabs(c.value) * kDotsPerInch / 120.0; }

void Interpreter::PrimarySpacing(const Command& c) {
  SetSpacing(primary_, c.value);
  FontChanged(false);
}
void Interpreter::PrimaryTypeface(const Command& c) {
  SetTypeface(primary_, c.value);
  FontChanged(false);
}
void Interpreter::PrimaryPitch(const Command& c) {
  SetPitch(primary_, c.value);
  FontChanged(false);
}
void Interpreter::PrimaryHeight(const Command& c) {
  SetHeight(primary_, c.value);
  FontChanged(false);
}
void Interpreter::SecondarySpacing(const Command& c) {
  SetSpacing(secondary_, c.value);
  FontChanged(true);
}
void Interpreter::SecondaryTypeface(const Command& c) {
  SetTypeface(secondary_, c.value);
  FontChanged(true);
}
void Interpreter::SecondaryPitch(const Command& c) {
  SetPitch(secondary_, c.value);
  FontChanged(true);
}
void Interpreter::SecondaryHeight(const Command& c) {
  SetHeight(secondary_, c.value);
  FontChanged(true);
}

void Interpreter::PrimaryStrokeWeight(const Command& c) {
  SetStrokeWeight(primary_, c.value);
  FontChanged(false);
}
void Interpreter::SecondaryStrokeWeight(const Command& c) {
  SetStrokeWeight(secondary_, c.value);
  FontChanged(true);
}

// The set changes the characters only: every width of a fixed font stays, and so does the HMI.
void Interpreter::SymbolSetCommand(const Command& c) {
  SetSymbolSet(c.parameter == '(' ? primary_ : secondary_, c.value, c.letter);
}

std::vector<Page> InterpretPcl(std::string_view bytes, Paper media, const GlyphMetrics* metrics) {
  Interpreter interpreter(media, metrics);
  interpreter.Feed(bytes);
  return interpreter.Finish();
}

}  // namespace envelope::pcl
