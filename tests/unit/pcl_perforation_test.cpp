// Perforation skip on every paper: the lines of 1/6 in a landscape page holds, and the line
// after the last one at the top of the next page, at the same column.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "pcl_job_pieces.hpp"

namespace envelope::pcl {
namespace {

using test::Placed;
using test::PlacedRuns;

struct PaperCase {
  Paper paper;
  const char* orientation;  // the command that sets it
  int lines;                // lines of 1/6 in on a page
  int offset;               // of the logical page from the left edge
};

void PrintTo(const PaperCase& c, std::ostream* out) { *out << SizeOf(c.paper).name << " " << c.lines; }

int Baseline(int line) { return static_cast<int>(std::floor(187.5 + 50 * (line - 1) + 0.5)); }

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class PclPerforationSkip : public testing::TestWithParam<PaperCase> {};

TEST_P(PclPerforationSkip, FillsThePageThenGoesOnAtTheTopOfTheNext) {
  const PaperCase& c = GetParam();
  const std::vector<Page> pages = InterpretPcl(c.orientation + Repeat("X\r\n", c.lines + 1), c.paper);
  ASSERT_EQ(pages.size(), 2u);
  std::vector<Placed> first;
  for (int line = 1; line <= c.lines; ++line) first.push_back({c.offset, Baseline(line), "X"});
  EXPECT_EQ(PlacedRuns(pages[0]), first);
  EXPECT_EQ(PlacedRuns(pages[1]), (std::vector<Placed>{{c.offset, Baseline(1), "X"}}));
}

TEST_P(PclPerforationSkip, KeepsTheColumnAndSkipsOnlyWithALineFeed) {
  const PaperCase& c = GetParam();
  // To the last line, "X", a line feed alone, "Y": Y is on the next page after X's column.
  const std::vector<Page> pages = InterpretPcl(c.orientation + Repeat("\r\n", c.lines - 1) + "X\nY", c.paper);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(PlacedRuns(pages[0]), (std::vector<Placed>{{c.offset, Baseline(c.lines), "X"}}));
  EXPECT_EQ(PlacedRuns(pages[1]), (std::vector<Placed>{{c.offset + 30, Baseline(1), "Y"}}));
}

TEST_P(PclPerforationSkip, EmptyPagesSkippedOverAreNotPrinted) {
  const PaperCase& c = GetParam();
  const std::vector<Page> pages = InterpretPcl(c.orientation + Repeat("\r\n", 3 * c.lines + 1) + "X", c.paper);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(PlacedRuns(pages[0]), (std::vector<Placed>{{c.offset, Baseline(2), "X"}}));
}

const PaperCase kPapers[] = {
    {Paper::Letter, "\x1B&l1O", 45, 60}, {Paper::A4, "\x1B&l1O", 43, 59}, {Paper::Com10, "\x1B&l1O", 18, 60},
    {Paper::Monarch, "\x1B&l1O", 17, 60}, {Paper::DL, "\x1B&l1O", 20, 59}, {Paper::C5, "\x1B&l1O", 32, 59},
    {Paper::Letter, "", 60, 75},
};

INSTANTIATE_TEST_SUITE_P(Papers, PclPerforationSkip, testing::ValuesIn(kPapers),
                         [](const testing::TestParamInfo<PaperCase>& info) {
                           return std::string(SizeOf(info.param.paper).name) +
                                  (info.param.orientation[0] == '\0' ? "Portrait" : "Landscape");
                         });

}  // namespace
}  // namespace envelope::pcl
