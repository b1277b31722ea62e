// Where the interpreter places text: byte strings in, runs of glyphs (x, baseline, text) out,
// one list per emitted page. Letter portrait unless a case says otherwise: the logical page
// starts 75 dots from the left edge, the first baseline is 187.5 dots (188) from the top,
// Courier moves 30 dots a character; proportional glyphs are 20 dots wide here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pcl_job_pieces.hpp"

namespace envelope::pcl {
namespace {

using test::Placed;
using test::PlacedPages;
using test::TwentyDotMetrics;
using Pages = std::vector<std::vector<Placed>>;

std::vector<Page> Interpret(const std::string& bytes, Paper media = Paper::Letter) {
  static const TwentyDotMetrics metrics;
  return InterpretPcl(bytes, media, &metrics);
}

struct PlacementCase {
  const char* name;
  std::string bytes;
  Pages pages;
};

void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.name; }

class PclPlacement : public testing::TestWithParam<PlacementCase> {};

TEST_P(PclPlacement, PlacesTheRuns) { EXPECT_EQ(PlacedPages(Interpret(GetParam().bytes)), GetParam().pages); }

const PlacementCase kPlacementCases[] = {
    // Text and control bytes.
    {"FirstLine", "AB", {{{75, 188, "AB"}}}},
    {"SpaceEndsARun", "A B", {{{75, 188, "A"}, {135, 188, "B"}}}},
    {"CarriageReturnLineFeed", "A\r\nB", {{{75, 188, "A"}, {75, 238, "B"}}}},
    {"LineFeedKeepsTheColumn", "A\nB", {{{75, 188, "A"}, {105, 238, "B"}}}},
    {"NulBelVtIgnored", std::string("A\x00\x07\x0B" "B", 5), {{{75, 188, "AB"}}}},
    {"OtherControlsPrintTheirGlyph", "\x01\x06\x10\x1A\x1C\x1F\x7F\xFF",
     {{{75, 188, "\x01\x06\x10\x1A\x1C\x1F\x7F\xFF"}}}},
    {"BackspaceOverstrikes", "AB\bC", {{{75, 188, "AB"}, {105, 188, "C"}}}},
    {"BackspaceStopsAtTheLeftMargin", "\bA", {{{75, 188, "A"}}}},
    {"TabToEveryEighthColumn", "A\tB\t\tC", {{{75, 188, "A"}, {315, 188, "B"}, {795, 188, "C"}}}},
    {"TabFromTheLeftMargin", "\x1B&a2L\tA", {{{75 + 60 + 240, 188, "A"}}}},
    {"ShiftOutToTheSecondaryFont", "\x1B)s1PA\x0E" "B\x0F" "C",
     {{{75, 188, "A"}, {105, 188, "B"}, {125, 188, "C"}}}},
    {"ProportionalGlyphsAndHmiSpace", "\x1B(s1PAB CD", {{{75, 188, "AB"}, {130, 188, "CD"}}}},
    {"TransparentPrintDrawsControls", "\x1B&p2X\r\n", {{{75, 188, "\r\n"}}}},

    // Ejects: only pages with marks come out.
    {"FormFeedKeepsTheColumn", "A\fB", {{{75, 188, "A"}}, {{105, 188, "B"}}}},
    {"FormFeedOnABlankPage", "\f\f\r\n\fA", {{{75, 188, "A"}}}},
    {"EjectCommandHomesTheCursor", "AB\x1B&l0HC", {{{75, 188, "AB"}}, {{75, 188, "C"}}}},
    {"PaperSourceEjectsToo", "A\x1B&l1HB", {{{75, 188, "A"}}, {{75, 188, "B"}}}},
    {"ResetPrintsThePartialPage", "\x1B&l1OA\x1B" "EB", {{{60, 188, "A"}}, {{75, 188, "B"}}}},
    {"ResetsOfBlankPages", "\x1B" "E\r\n\x1B" "E\x1B&l0H", {}},
    {"EmptyLinesMarkNothing", "\r\n\r\n\r\n", {}},
    {"OrientationEjectsAMarkedPage", "A\x1B&l1OB", {{{75, 188, "A"}}, {{60, 188, "B"}}}},
    {"SameOrientationIgnored", "A\x1B&l0OB", {{{75, 188, "AB"}}}},
    {"OrientationAboveThreeIgnored", "A\x1B&l4OB", {{{75, 188, "AB"}}}},
    {"OrientationResetsMargins", "\x1B&a10L\x1B&l1OA", {{{60, 188, "A"}}}},

    // Combined, unknown and cut-off commands.
    {"CombinedOrientationAndEject", "A\x1B&l1o0HB", {{{75, 188, "A"}}, {{60, 188, "B"}}}},
    {"CombinedMarginAndRow", "\x1B&a4l2RA", {{{75 + 120, 288, "A"}}}},
    {"UnknownCommandsSkipped", "A\x1B*c100a200B\x1B&f0S\x1BZ\x1B%0A" "B", {{{75, 188, "AB"}}}},
    {"RasterDataSkipped", "A\x1B*b4W\r\n\f\x1B" "B", {{{75, 188, "A"}, {105, 192, "B"}}}},
    {"CutOffInTheValue", "A\x1B&a 4", {{{75, 188, "A"}}}},
    {"CutOffAfterEsc", "A\x1B", {{{75, 188, "A"}}}},
    {"CutOffInData", "A\x1B*b10W12", {{{75, 188, "A"}}}},
    {"AbandonedSequenceBytePrints", "\x1B&a4\rX", {{{75, 188, "X"}}}},

    // Margins, HMI and wrap off.
    {"LeftMarginColumn", "\x1B&a 10 LA", {{{375, 188, "A"}}}},
    {"LeftMarginDropsTheFraction", "\x1B&a 12.5 LA", {{{75 + 360, 188, "A"}}}},
    {"LeftMarginDropsTheSign", "\x1B&a-5 LA", {{{75 + 150, 188, "A"}}}},
    {"LeftMarginMovesTheCursorOnlyRight", "ABCDEFGHIJKL\x1B&a5LX\rY", {{{75, 188, "ABCDEFGHIJKLX"}, {225, 188, "Y"}}}},
    {"LeftMarginAtTheRightMarginIgnored", "\x1B&a80LA", {{{75, 188, "A"}}}},
    {"LeftMarginLastColumn", "\x1B&a79LA", {{{75 + 2370, 188, "A"}}}},
    {"MarginStaysWhenTheHmiChanges",  // Courier then moves by the new HMI too
     "\x1B&a10L\x1B&k6H\rA B", {{{375, 188, "A"}, {375 + 15 + 15, 188, "B"}}}},
    {"FontChoiceResetsTheHmi", "\x1B&k6H\x1B(s3TA B", {{{75, 188, "A"}, {135, 188, "B"}}}},
    {"CgTimes24PointHmi", "\x1B(s1p24V\x1B&a4LA", {{{75 + 4 * 30, 188, "A"}}}},
    {"CourierPitch12Hmi", "\x1B(s12H\x1B&a4LA", {{{75 + 4 * 25, 188, "A"}}}},
    {"RightMarginEndsTheLine", "\x1B&a3MABCDEF\rG", {{{75, 188, "ABCD"}, {75, 188, "G"}}}},
    {"GlyphCrossingTheMarginDrawnTheRestDropped", "\x1B&a3M\x1B&k10HABCDE F\bG\rH",
     {{{75, 188, "ABCDE"}, {75, 188, "H"}}}},
    {"LineEndsAtTheLogicalPageEdge", std::string(81, 'X') + "\r\nY", {{{75, 188, std::string(80, 'X')}, {75, 238, "Y"}}}},
    {"ClearedByCarriageReturnOnly", std::string(81, 'X') + "\nY\rZ", {{{75, 188, std::string(80, 'X')}, {75, 238, "Z"}}}},

    // Cursor moves.
    {"RowAbsolute", "\x1B&a2RA", {{{75, 288, "A"}}}},
    {"RowRelative", "\x1B&a2R\x1B&a-1RA", {{{75, 238, "A"}}}},
    {"RowStopsAtTheTop", "\x1B&a-999RA", {{{75, 0, "A"}}}},
    {"RowStopsAtTheBottom", "\x1B&a32767RA", {{{75, 3300, "A"}}}},
    {"ColumnAbsolute", "AB\x1B&a10CC", {{{75, 188, "AB"}, {375, 188, "C"}}}},
    {"ColumnRelative", "A\x1B&a+2CB", {{{75, 188, "A"}, {165, 188, "B"}}}},
    {"ColumnStopsAtTheLeftEdge", "\x1B&a-99CA", {{{75, 188, "A"}}}},
    {"LinesPerInch", "\x1B&l8DA\r\nB", {{{75, 188, "A"}, {75, 225, "B"}}}},
    {"LineSpacingIn48ths", "\x1B&l12CA\r\nB", {{{75, 188, "A"}, {75, 263, "B"}}}},
    {"LineSpacingLongerThanThePageIgnored", "\x1B&l999CA\r\nB", {{{75, 188, "A"}, {75, 238, "B"}}}},
    {"TopMarginMovesTheFirstLine", "\x1B&l2E\fA", {{{75, 138, "A"}}}},
    {"FirstLineStaysOnThePage", "\x1B&l66E\fA", {{{75, 3300, "A"}}}},
    {"TextLengthInLines", "\x1B&l3FA\r\nB\r\nC\r\nD",
     {{{75, 188, "A"}, {75, 238, "B"}, {75, 288, "C"}}, {{75, 188, "D"}}}},
    {"TextLengthBeyondThePageIgnored", "\x1B&l99FA", {{{75, 188, "A"}}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, PclPlacement, testing::ValuesIn(kPlacementCases),
                         [](const testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

// ---- the paper and orientation of each page

struct Shape {
  Paper paper;
  Orientation orientation;
  int width;
  int height;
  bool operator==(const Shape&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shape& s) {
  return out << SizeOf(s.paper).name << (s.orientation == Orientation::Landscape ? " landscape " : " portrait ")
             << s.width << "x" << s.height;
}

struct ShapeCase {
  const char* name;
  std::string bytes;
  Paper media;
  std::vector<Shape> shapes;
};

void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.name; }

class PclPageShape : public testing::TestWithParam<ShapeCase> {};

TEST_P(PclPageShape, IsThePapersAsSeen) {
  std::vector<Shape> shapes;
  for (const Page& page : Interpret(GetParam().bytes, GetParam().media)) {
    shapes.push_back({page.paper, page.orientation, page.widthDots, page.heightDots});
  }
  EXPECT_EQ(shapes, GetParam().shapes);
}

const ShapeCase kShapeCases[] = {
    {"LetterPortrait", "A", Paper::Letter, {{Paper::Letter, Orientation::Portrait, 2550, 3300}}},
    {"MediaIsThePaper", "A", Paper::A4, {{Paper::A4, Orientation::Portrait, 2480, 3507}}},
    {"LandscapeTurnsThePaper", "\x1B&l1OA", Paper::Monarch, {{Paper::Monarch, Orientation::Landscape, 2250, 1162}}},
    {"ReverseLandscape", "\x1B&l3OA", Paper::C5, {{Paper::C5, Orientation::Landscape, 2704, 1913}}},
    {"PageSizeOverridesTheMedia", "\x1B&l81A\x1B&l1OA", Paper::Letter,
     {{Paper::Com10, Orientation::Landscape, 2850, 1237}}},
    {"ResetGoesBackToTheMedia", "\x1B&l81AA\x1B" "EA", Paper::DL,
     {{Paper::Com10, Orientation::Portrait, 1237, 2850}, {Paper::DL, Orientation::Portrait, 1299, 2598}}},
    {"UnknownPageSizeIgnored", "\x1B&l999AA\x1B&l1AB", Paper::Monarch,
     {{Paper::Monarch, Orientation::Portrait, 1162, 2250}}},
    {"PageSizeEjectsAMarkedPage", "A\x1B&l26AB", Paper::Letter,
     {{Paper::Letter, Orientation::Portrait, 2550, 3300}, {Paper::A4, Orientation::Portrait, 2480, 3507}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, PclPageShape, testing::ValuesIn(kShapeCases),
                         [](const testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

// ---- the font of the runs

struct FontCase {
  const char* name;
  std::string bytes;
  Font font;
};

void PrintTo(const FontCase& c, std::ostream* out) { *out << c.name; }

class PclFontChoice : public testing::TestWithParam<FontCase> {};

TEST_P(PclFontChoice, GivesTheFont) {
  const std::vector<Page> pages = Interpret(GetParam().bytes + "A");
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].runs.size(), 1u);
  const Font& f = pages[0].runs[0].font;
  const Font& want = GetParam().font;
  EXPECT_TRUE(f == want) << "typeface " << int(f.typeface) << " spacing " << int(f.spacing) << " size "
                         << f.pointSize << " pitch " << f.pitch << " weight " << int(f.weight);
}

constexpr Font kCourier{Typeface::Courier, Spacing::Fixed, 12.0, 10.0};
constexpr Font kCgTimes{Typeface::CgTimes, Spacing::Proportional, 12.0, 0.0};

const FontCase kFontCases[] = {
    {"Default", "", kCourier},
    {"TypefaceAloneStaysCourier", "\x1B(s4101T", kCourier},
    {"ProportionalIsCgTimes", "\x1B(s1P", kCgTimes},
    {"SpacingOutranksTypeface", "\x1B(s1p4101t3T", kCgTimes},
    {"BackToFixed", "\x1B(s1P\x1B(s4101T\x1B(s0P", kCourier},
    {"CgTimesHeight", "\x1B(s1p24V", {Typeface::CgTimes, Spacing::Proportional, 24.0, 0.0}},
    {"HeightInQuarterPoints", "\x1B(s1p10.1V", {Typeface::CgTimes, Spacing::Proportional, 10.0, 0.0}},
    {"CourierPitchSetsItsSize", "\x1B(s12H", {Typeface::Courier, Spacing::Fixed, 10.0, 12.0}},
    {"CourierIgnoresHeight", "\x1B(s24V", kCourier},
    {"SecondaryFontAfterShiftOut", "\x1B)s1P\x0E", kCgTimes},
    {"ResetRestoresTheDefault", "\x1B(s1P\x1B" "E", kCourier},
    {"LandscapeKeepsTheFont", "\x1B(s1P\x1B&l1O", kCgTimes},

    // Stroke weight: the printer has medium and bold; a weight above medium is bold.
    {"BoldCourier", "\x1B(s3B", {Typeface::Courier, Spacing::Fixed, 12.0, 10.0, Weight::Bold}},
    {"BoldCgTimes", "\x1B(s1p3B", {Typeface::CgTimes, Spacing::Proportional, 12.0, 0.0, Weight::Bold}},
    {"WeightOneIsBold", "\x1B(s1B", {Typeface::Courier, Spacing::Fixed, 12.0, 10.0, Weight::Bold}},
    {"WeightSevenIsBold", "\x1B(s7B", {Typeface::Courier, Spacing::Fixed, 12.0, 10.0, Weight::Bold}},
    {"BackToMedium", "\x1B(s3B\x1B(s0B", kCourier},
    {"LightIsMedium", "\x1B(s-3B", kCourier},
    {"WeightOutOfRangeIgnored", "\x1B(s3B\x1B(s8B", {Typeface::Courier, Spacing::Fixed, 12.0, 10.0, Weight::Bold}},
    {"BoldOutlivesASpacingChange", "\x1B(s3b1P", {Typeface::CgTimes, Spacing::Proportional, 12.0, 0.0, Weight::Bold}},
    {"SecondaryWeightAfterShiftOut", "\x1B)s3B\x0E", {Typeface::Courier, Spacing::Fixed, 12.0, 10.0, Weight::Bold}},
    {"SecondaryWeightLeavesThePrimary", "\x1B)s3B", kCourier},
    {"ResetIsMedium", "\x1B(s3B\x1B" "E", kCourier},
};

INSTANTIATE_TEST_SUITE_P(Cases, PclFontChoice, testing::ValuesIn(kFontCases),
                         [](const testing::TestParamInfo<FontCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace envelope::pcl
