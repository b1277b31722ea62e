// Cursor moves in PCL units and decipoints, and the data the interpreter consumes without
// drawing it (raster images, HP-GL/2). Letter portrait: the logical page starts 75 dots from
// the left edge, the top margin is 150 dots, the first baseline 187.5 (188); Courier moves 30
// dots a character.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pcl_job_pieces.hpp"

namespace envelope::pcl {
namespace {

using test::Placed;
using test::PlacedPages;
using Pages = std::vector<std::vector<Placed>>;

struct PositionCase {
  const char* name;
  std::string bytes;
  Pages pages;
};

void PrintTo(const PositionCase& c, std::ostream* out) { *out << c.name; }

class PclPositioning : public testing::TestWithParam<PositionCase> {};

TEST_P(PclPositioning, PlacesTheRuns) { EXPECT_EQ(PlacedPages(InterpretPcl(GetParam().bytes)), GetParam().pages); }

const PositionCase kPositionCases[] = {
    // ESC *p#X / #Y: dots from the left edge of the logical page and from the top margin.
    {"DotsAbsolute", "\x1B*p300x600YA", {{{75 + 300, 150 + 600, "A"}}}},
    {"DotsRelative", "A\x1B*p+60X\x1B*p-38YB", {{{75, 188, "A"}, {75 + 30 + 60, 150, "B"}}}},
    {"DotsStopAtTheLogicalPage", "\x1B*p-50x+32767YA", {{{75, 3300, "A"}}}},
    {"DotsBeyondTheRightEdge", "\x1B*p9999XA\rB", {{{75, 188, "B"}}}},
    {"DotsZeroIsTheTopMargin", "\x1B*p0YA", {{{75, 150, "A"}}}},

    // ESC &a#H / #V: decipoints (1/720 in), likewise.
    {"DecipointsAbsolute", "\x1B&a720h360VA", {{{75 + 300, 150 + 150, "A"}}}},
    {"DecipointsRelative", "A\x1B&a+72H\x1B&a+72VB", {{{75, 188, "A"}, {75 + 30 + 30, 218, "B"}}}},
    {"DecipointFractionsKept", "\x1B&a1.2H\x1B&a1.2HA", {{{76, 188, "A"}}}},

    // A move across ends the dropping of text past the right margin, as a column move does.
    {"MoveEndsTheDropAtTheMargin", "\x1B&a3MABCDEF\x1B*p0XG", {{{75, 188, "ABCD"}, {75, 188, "G"}}}},
    {"VerticalMoveKeepsTheDrop", "\x1B&a3MABCDEF\x1B*p+50YG\rH", {{{75, 188, "ABCD"}, {75, 238, "H"}}}},

    // A user's envelope: the return address placed in dots, the address by row and column.
    {"ReturnAddressAndAddress", "\x1B&l1O\x1B*p0x0YFrom\x1B*p+50Y\rBox\x1B&a10r40CTo",
     {{{60, 150, "From"}, {60, 200, "Box"}, {60 + 1200, 688, "To"}}}},

    // Raster graphics: data consumed (even bytes that look like commands or text); each row
    // moves the cursor down one row at the raster resolution (75 dpi: 4 dots) and prints nothing.
    {"RasterRowsConsumed", "\x1B*t300R\x1B*r1A\x1B*b2WAB\x1B*b2W\x1B" "E\x1B*rBC", {{{75, 190, "C"}}}},
    {"RasterAtTheDefaultResolution", "\x1B*b1W\xFF" "A", {{{75, 192, "A"}}}},
    {"RasterResolutionTakesTheNextOneUp", "\x1B*t120R\x1B*b1W\xFF" "A", {{{75, 190, "A"}}}},
    {"RasterRowOffset", "\x1B*t100R\x1B*b10YA", {{{75, 218, "A"}}}},
    {"CompressedRasterRow", "\x1B*r0A\x1B*b2m4W\x01\x02\x0D\x0A\x1B*rCA", {{{75, 192, "A"}}}},
    {"RasterImageAloneIsNoPage", "\x1B*r1A\x1B*b3Wabc\x1B*rB\f", {}},
    {"RasterStopsAtTheBottom", "\x1B*b32767YA", {{{75, 3300, "A"}}}},

    // HP-GL/2: every byte up to ESC %#A (or ESC E) consumed; PCL commands inside ignored; the
    // PCL cursor back where it was.
    {"HpglConsumed", "A\x1B%1BIN;SP1;PA100,100;PD200,200;LBHello\x03;\x1B%0AB", {{{75, 188, "AB"}}}},
    {"HpglIgnoresPclCommands", "\x1B%0B\x1B&l1OPD;\x1B&a10C\x1B%0AA", {{{75, 188, "A"}}}},
    {"ResetEndsHpgl", "\x1B%-1BPD1,1;\x1B" "EA", {{{75, 188, "A"}}}},
    {"HpglToTheEnd", "A\x1B%0BIN;LBtext\r\n", {{{75, 188, "A"}}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, PclPositioning, testing::ValuesIn(kPositionCases),
                         [](const testing::TestParamInfo<PositionCase>& info) { return std::string(info.param.name); });

// A bold word in a line: a run of its own in the bold font, placed where the medium text ends.
TEST(PclStrokeWeight, BoldWordIsARunOfItsOwn) {
  const std::vector<Page> pages = InterpretPcl("To \x1B(s3BMr. X\x1B(s0B here");
  ASSERT_EQ(pages.size(), 1u);
  std::vector<std::pair<std::string, Weight>> runs;
  for (const pcl::Run& run : pages[0].runs) runs.emplace_back(run.text, run.font.weight);
  EXPECT_EQ(runs, (std::vector<std::pair<std::string, Weight>>{
                      {"To", Weight::Medium}, {"Mr.", Weight::Bold}, {"X", Weight::Bold}, {"here", Weight::Medium}}));
  EXPECT_EQ(pages[0].runs[1].x, 75 + 3 * 30);
}

}  // namespace
}  // namespace envelope::pcl
