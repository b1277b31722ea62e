// The papers the interpreter knows: media names, ESC &l#A codes, sizes and logical pages, and
// the built-in glyph widths used when no drawing face is given.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "pcl/default_metrics.hpp"
#include "pcl/logical_page.hpp"
#include "pcl/page.hpp"

namespace envelope::pcl {
namespace {

struct PaperCase {
  const char* name;
  Paper paper;
  int code;
  int landscapeWidth;  // of the landscape logical page, dots
  int landscapeLength;
};

void PrintTo(const PaperCase& c, std::ostream* out) { *out << c.name; }

class PclPaper : public testing::TestWithParam<PaperCase> {};

TEST_P(PclPaper, NameCodeAndLandscapeLogicalPage) {
  const PaperCase& c = GetParam();
  EXPECT_EQ(PaperFromName(c.name), c.paper);
  std::string upper = c.name;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_EQ(PaperFromName(upper), c.paper) << "names in any letter case";
  EXPECT_EQ(PaperFromPclCode(c.code), c.paper);
  EXPECT_EQ(std::string(SizeOf(c.paper).name), c.name);
  const LogicalPage page = LogicalPageOf(c.paper, Orientation::Landscape);
  EXPECT_EQ(page.width, c.landscapeWidth);
  EXPECT_EQ(page.length, c.landscapeLength);
  EXPECT_EQ(page.pageWidth, SizeOf(c.paper).longDots);
  EXPECT_EQ(page.offset * 2 + page.width, page.pageWidth);
}

// Landscape logical pages: Letter 10.600 x 8.500 in, A4 11.297 x 8.267, Com-10 9.100 x 4.123,
// Monarch 7.100 x 3.873, DL 8.267 x 4.330, C5 8.620 x 6.377.
const PaperCase kPapers[] = {
    {"letter", Paper::Letter, 2, 3180, 2550}, {"a4", Paper::A4, 26, 3389, 2480},
    {"com10", Paper::Com10, 81, 2730, 1237},  {"monarch", Paper::Monarch, 80, 2130, 1162},
    {"dl", Paper::DL, 90, 2480, 1299},        {"c5", Paper::C5, 91, 2586, 1913},
};

INSTANTIATE_TEST_SUITE_P(Papers, PclPaper, testing::ValuesIn(kPapers),
                         [](const testing::TestParamInfo<PaperCase>& info) { return std::string(info.param.name); });

TEST(PclPaperLookup, UnknownNamesAndCodes) {
  for (const char* name : {"", "legal", "A", "letter ", "com-10", "c"}) EXPECT_FALSE(PaperFromName(name)) << name;
  for (const int code : {0, 1, 3, 27, 82, 92, -2, 32767}) EXPECT_FALSE(PaperFromPclCode(code)) << code;
}

TEST(PclPaperLookup, PortraitLogicalPageIsInsetAQuarterInch) {
  const LogicalPage letter = LogicalPageOf(Paper::Letter, Orientation::Portrait);
  EXPECT_EQ(letter.offset, 75);
  EXPECT_EQ(letter.width, 2400);
  EXPECT_EQ(letter.length, 3300);
  EXPECT_EQ(LogicalPageOf(Paper::A4, Orientation::Portrait).width, 2338);
}

TEST(PclDefaultMetrics, TimesWidthsAtTheFontsSize) {
  const DefaultGlyphMetrics metrics;
  const Font twelve{Typeface::CgTimes, Spacing::Proportional, 12.0, 0.0};
  const Font twentyFour{Typeface::CgTimes, Spacing::Proportional, 24.0, 0.0};
  struct Case {
    char code;
    int dots12;
  };
  for (const Case c : {Case{'a', 22}, {'M', 44}, {'0', 25}, {'i', 14}, {'W', 47}, {'\x82', 22}, {'\xCD', 25}}) {
    EXPECT_EQ(metrics.AdvanceDots(twelve, static_cast<std::uint8_t>(c.code)), c.dots12) << c.code;
  }
  EXPECT_EQ(metrics.AdvanceDots(twentyFour, 'M'), 89);
  for (int code = 1; code <= 0xFF; ++code) {
    EXPECT_GT(metrics.AdvanceDots(twelve, static_cast<std::uint8_t>(code)), 0) << code;
  }
}

}  // namespace
}  // namespace envelope::pcl
