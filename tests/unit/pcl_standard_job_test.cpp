// The program's own job, read by the interpreter: where the address lands on each paper.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pcl_job_pieces.hpp"

namespace envelope::pcl {
namespace {

using test::JobBytes;
using test::kAddress;
using test::Placed;
using test::PlacedPages;
using test::PlacedRuns;
using test::TwentyDotMetrics;

// The first address line's baseline: line 15 of the page, 0.625 in + 14/6 in = 887.5 dots,
// rounded half up.
constexpr int kFirstLine = 888;
constexpr int kLine = 50;

TEST(PclStandardJob, TheJobBytesAreTheOnesThePlacementIsWorkedOutFor) {
  const std::string job = JobBytes("PROPORTIONAL", 12.0f, 40.0f, kAddress);
  std::string expected = "\x1B(s1P\r\n\x1B(s4101T\r\n\x1B&l1O\r\n";
  for (int i = 0; i < 12; ++i) expected += "\r\n";
  expected += "\x1B&a 40 L\r\n";
  for (const Text& line : kAddress) expected += std::string(line) + "\r\n";
  expected += "\x1B&l0H\r\n\x1B" "E\r\n";
  EXPECT_EQ(job, expected);
}

TEST(PclStandardJob, CgTimesAddressStartsAt2Point2InchesOnLine15) {
  const TwentyDotMetrics metrics;
  const std::vector<Page> pages =
      InterpretPcl(JobBytes("PROPORTIONAL", 12.0f, 40.0f, kAddress), Paper::Letter, &metrics);
  ASSERT_EQ(pages.size(), 1u);
  const Page& page = pages[0];
  EXPECT_EQ(page.paper, Paper::Letter);
  EXPECT_EQ(page.orientation, Orientation::Landscape);
  EXPECT_EQ(page.widthDots, 3300);
  EXPECT_EQ(page.heightDots, 2550);
  // 0.2 in + 40 x 0.05 in = 660 dots; glyphs 20 dots, the space the HMI (15 dots).
  const std::vector<Placed> expected = {
      {660, kFirstLine, "Order"},          {660 + 100 + 15, kFirstLine, "Desk"},
      {660, kFirstLine + kLine, "Box"},    {660 + 60 + 15, kFirstLine + kLine, "42"},
      {660, kFirstLine + 2 * kLine, "7"},  {660 + 20 + 15, kFirstLine + 2 * kLine, "Main"},
      {660 + 20 + 15 + 80 + 15, kFirstLine + 2 * kLine, "Street"},
      {660, kFirstLine + 3 * kLine, "Rivertown"},
      {660, kFirstLine + 4 * kLine, "North"}, {660 + 100 + 15, kFirstLine + 4 * kLine, "Region"},
  };
  EXPECT_EQ(PlacedRuns(page), expected);
  for (const pcl::Run& run : page.runs) {
    EXPECT_EQ(run.font, (Font{Typeface::CgTimes, Spacing::Proportional, 12.0, 0.0})) << run.text;
    EXPECT_EQ(run.advances, std::vector<int>(run.text.size(), 20)) << run.text;
  }
}

TEST(PclStandardJob, CourierAddressStartsAt4Point2Inches) {
  const std::vector<Page> pages = InterpretPcl(JobBytes("COURIER", 12.0f, 40.0f, kAddress));
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].runs.size(), 10u);
  const pcl::Run& first = pages[0].runs[0];
  EXPECT_EQ(first.font, (Font{Typeface::Courier, Spacing::Fixed, 12.0, 10.0}));
  EXPECT_EQ(first.x, 1260);  // 0.2 in + 40 x 0.1 in
  EXPECT_EQ(first.y, kFirstLine);
  EXPECT_EQ(first.text, "Order");
  EXPECT_EQ(first.advances, std::vector<int>(5, 30));
  EXPECT_EQ(pages[0].runs[1].x, 1260 + 6 * 30);  // "Desk" after "Order "
  EXPECT_EQ(pages[0].runs.back().y, kFirstLine + 4 * kLine);
}

TEST(PclStandardJob, BuiltInWidthsAreTimesLike) {
  const std::vector<Page> pages = InterpretPcl(JobBytes("PROPORTIONAL", 12.0f, 40.0f, kAddress));
  ASSERT_EQ(pages.size(), 1u);
  const pcl::Run& order = pages[0].runs[0];
  EXPECT_EQ(order.text, "Order");
  // O 0.722 em, r 0.333, d 0.5, e 0.444 of 50 dots, each rounded to the dot.
  EXPECT_EQ(order.advances, (std::vector<int>{36, 17, 25, 22, 17}));
  EXPECT_EQ(pages[0].runs[1].x, 660 + 117 + 15);
}

// Com-10 holds 18 lines of 1/6 in: the fifth address line, on line 19, goes to the top of a
// second page, at the same column.
TEST(PclStandardJob, OnCom10TheFifthLineGoesToASecondPage) {
  const TwentyDotMetrics metrics;
  const std::vector<Page> pages =
      InterpretPcl(JobBytes("PROPORTIONAL", 12.0f, 40.0f, kAddress), Paper::Com10, &metrics);
  ASSERT_EQ(pages.size(), 2u);
  for (const Page& page : pages) {
    EXPECT_EQ(page.paper, Paper::Com10);
    EXPECT_EQ(page.widthDots, 2850);
    EXPECT_EQ(page.heightDots, 1237);
  }
  ASSERT_EQ(pages[0].runs.size(), 8u);
  EXPECT_EQ(pages[0].runs.back().text, "Rivertown");
  EXPECT_EQ(pages[0].runs.back().y, kFirstLine + 3 * kLine);  // line 18
  const std::vector<Placed> second = {{660, 188, "North"}, {660 + 100 + 15, 188, "Region"}};
  EXPECT_EQ(PlacedRuns(pages[1]), second);
}

TEST(PclStandardJob, TwoEnvelopesGiveTwoPagesFromOneInterpreter) {
  const std::string job = JobBytes("PROPORTIONAL", 12.0f, 40.0f, kAddress);
  Interpreter interpreter;
  interpreter.Feed(job);
  const std::vector<Page> first = interpreter.TakePages();
  EXPECT_EQ(first.size(), 1u) << "the eject command completes the page";
  EXPECT_FALSE(interpreter.PageHoldsMarks());
  interpreter.Feed(job);
  const std::vector<Page> second = interpreter.TakePages();
  EXPECT_TRUE(interpreter.Finish().empty()) << "the reset leaves a blank page, never printed";
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(PlacedPages(first), PlacedPages(second));
  EXPECT_EQ(first, InterpretPcl(job));
}

}  // namespace
}  // namespace envelope::pcl
