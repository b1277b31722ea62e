// The warnings about how a job lands on its paper, from the program's own job bytes: an
// address that runs onto a second envelope, a line the printer clips, and jobs that fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pcl/interpreter.hpp"
#include "pcl/layout_warnings.hpp"
#include "pcl_job_pieces.hpp"

namespace envelope::pcl {
namespace {

using test::JobBytes;
using test::kAddress;

struct WarningCase {
  const char* name;
  const char* fontMode;
  float blankLines;
  float leftMargin;
  AddressLines lines;
  int envelopes;  // the same job this many times, as one run
  Paper paper;
  const char* expected;
};

void PrintTo(const WarningCase& c, std::ostream* out) { *out << c.name; }

const std::string kHundred(100, 'x');

const WarningCase kCases[] = {
    {"StandardJobOnCom10", "PROPORTIONAL", 12, 40, kAddress, 1, Paper::Com10,
     "envelope-preview: envelope 1 runs onto a second page of com10 (line 5)\n"
     "envelope-preview: settings that fit com10 with CG Times: examples/com10/ENV.DAT\n"},
    {"StandardJobOnMonarch", "PROPORTIONAL", 12, 40, kAddress, 1, Paper::Monarch,
     "envelope-preview: envelope 1 runs onto a second page of monarch (line 4)\n"
     "envelope-preview: settings that fit monarch with CG Times: examples/monarch/ENV.DAT\n"},
    {"EveryEnvelopeOfARunIsCounted", "COURIER", 12, 40, kAddress, 2, Paper::Com10,
     "envelope-preview: envelope 1 runs onto a second page of com10 (line 5)\n"
     "envelope-preview: envelope 2 runs onto a second page of com10 (line 5)\n"
     "envelope-preview: settings that fit com10 with Courier: examples/com10/courier/ENV.DAT\n"},
    // The channel breaks the line after 80 characters; the printer keeps 66 of them.
    {"CourierLineClippedOnLetter", "COURIER", 12, 40, {"Order Desk", kHundred, "", "", ""}, 1, Paper::Letter,
     "envelope-preview: envelope 1 line 2 is clipped at the right edge after 66 characters\n"},
    // Line 2 takes two lines of the printer: line 5 is the fourth address line.
    {"ClipAndSpillTogether", "COURIER", 12, 40, {"Order Desk", kHundred, "Box 42", "Rivertown", "North"}, 1,
     Paper::Com10,
     "envelope-preview: envelope 1 line 2 is clipped at the right edge after 51 characters\n"
     "envelope-preview: envelope 1 runs onto a second page of com10 (line 5)\n"
     "envelope-preview: settings that fit com10 with Courier: examples/com10/courier/ENV.DAT\n"},
    {"StandardJobOnLetterFits", "PROPORTIONAL", 12, 40, kAddress, 1, Paper::Letter, ""},
    {"ALineThatEndsAtTheEdgeFits", "COURIER", 0, 40, {std::string(66, 'x'), "", "", "", ""}, 1, Paper::Letter, ""},
    {"EmptyAddressFits", "PROPORTIONAL", 12, 40, {"", "", "", "", ""}, 1, Paper::Com10, ""},
};

class LayoutWarnings : public testing::TestWithParam<WarningCase> {};

TEST_P(LayoutWarnings, SaysWhatPrintsWrong) {
  const WarningCase& c = GetParam();
  std::string run;
  for (int i = 0; i < c.envelopes; ++i) run += JobBytes(c.fontMode, c.blankLines, c.leftMargin, c.lines);
  const std::vector<Page> pages = InterpretPcl(run, c.paper);
  EXPECT_EQ(LayoutWarningLines(FindLayoutWarnings(pages), "envelope-preview"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Jobs, LayoutWarnings, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<WarningCase>& info) { return info.param.name; });

// A symbol set selected on the first line is no layout command: the lines are counted as ever.
TEST(LayoutWarningsWithSymbolSets, CountTheLinesAsWithoutThem) {
  std::string job = JobBytes("COURIER", 12, 40, {"Dvo\xF8\xE1k", kHundred, "", "", ""});
  const std::string first = "Dvo\xF8\xE1k\r\n";
  job.replace(job.find(first), first.size(), "\x1B(2NDvo\xF8\xE1k\x1B(10U\r\n");
  EXPECT_EQ(LayoutWarningLines(FindLayoutWarnings(InterpretPcl(job, Paper::Letter)), ""),
            "envelope 1 line 2 is clipped at the right edge after 66 characters\n");
}

TEST(LayoutWarningsPageByPage, FindTheSameAsTheWholeRun) {
  const std::string job = JobBytes("PROPORTIONAL", 12, 40, kAddress);
  const std::vector<Page> pages = InterpretPcl(job + job, Paper::Com10);
  std::vector<LayoutWarning> byPage;
  for (const Page& page : pages) {
    for (const LayoutWarning& w : FindLayoutWarnings({page})) byPage.push_back(w);
  }
  EXPECT_EQ(byPage, FindLayoutWarnings(pages));
  EXPECT_EQ(byPage.size(), 2u);
}

TEST(LayoutWarningsWithoutAProgram, AreTheBareSentences) {
  const std::vector<Page> pages = InterpretPcl(JobBytes("PROPORTIONAL", 12, 40, kAddress), Paper::Monarch);
  EXPECT_EQ(LayoutWarningLines(FindLayoutWarnings(pages), ""),
            "envelope 1 runs onto a second page of monarch (line 4)\n"
            "settings that fit monarch with CG Times: examples/monarch/ENV.DAT\n");
}

TEST(LayoutWarningsSettingsFile, NamesTheExamplesOfEnvelopePapersOnly) {
  EXPECT_EQ(FittingSettingsFile(Paper::C5, Typeface::CgTimes), "examples/c5/ENV.DAT");
  EXPECT_EQ(FittingSettingsFile(Paper::Monarch, Typeface::Courier), "examples/monarch/courier/ENV.DAT");
  EXPECT_EQ(FittingSettingsFile(Paper::Letter, Typeface::CgTimes), "");
  EXPECT_EQ(FittingSettingsFile(Paper::A4, Typeface::Courier), "");
}

}  // namespace
}  // namespace envelope::pcl

namespace envelope::pcl {
namespace {

// An envelope whose text runs over three pages is told once, whether its pages come together
// or one at a time (as envelope-preview reads a job).
TEST(LayoutWarningsPageByPage, AnEnvelopeOverThreePagesIsToldOnce) {
  std::vector<Page> pages(3);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    pages[i].paper = Paper::Com10;
    pages[i].source.continued = i > 0;
    pages[i].source.firstLine = i == 0 ? 1 : static_cast<int>(i) + 3;
  }
  std::vector<LayoutWarning> byPage;
  for (const Page& page : pages) {
    for (const LayoutWarning& w : FindLayoutWarnings({page})) byPage.push_back(w);
  }
  EXPECT_EQ(LayoutWarningLines(byPage, ""),
            "envelope 1 runs onto a second page of com10 (line 4)\n"
            "settings that fit com10 with Courier: examples/com10/courier/ENV.DAT\n");
  EXPECT_EQ(LayoutWarningLines(byPage, ""), LayoutWarningLines(FindLayoutWarnings(pages), ""));
}

}  // namespace
}  // namespace envelope::pcl

namespace envelope::pcl {
namespace {

using test::JobBytes;
using test::kAddress;

// Gathered page by page, a run's warnings read as the whole run's do.
TEST_P(LayoutWarnings, GatheredPageByPageReadTheSame) {
  const WarningCase& c = GetParam();
  std::string run;
  for (int i = 0; i < c.envelopes; ++i) run += JobBytes(c.fontMode, c.blankLines, c.leftMargin, c.lines);
  LayoutWarningTally tally;
  for (const Page& page : InterpretPcl(run, c.paper)) tally.Add(page);
  EXPECT_EQ(tally.Lines("envelope-preview"), c.expected);
  EXPECT_EQ(tally.Empty(), std::string(c.expected).empty());
}

// Jobs that would warn without end: the first few of each kind are told, the rest counted.
struct FloodCase {
  const char* name;
  std::string job;
  Paper paper;
  std::vector<std::string> lines;  // without the program's name
};

void PrintTo(const FloodCase& c, std::ostream* out) { *out << c.name; }

std::string Repeat(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<std::string> ClippedLines(int from, int count, int envelope, int characters) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    lines.push_back("envelope " + std::to_string(envelope) + " line " + std::to_string(from + i) +
                    " is clipped at the right edge after " + std::to_string(characters) + " characters");
  }
  return lines;
}

std::vector<std::string> SpilledEnvelopes(int count, const char* paper, int line) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) {
    lines.push_back("envelope " + std::to_string(i) + " runs onto a second page of " + paper + " (line " + std::to_string(line) + ")");
  }
  return lines;
}

const std::string kLongLine = std::string(100, 'x') + "\r\n";

// A line spacing of 1/480,000 in: millions of lines fit on one page.
const std::string kTinySpacing = "\x1b&l0.0001C\r\n";

const FloodCase kFloods[] = {
    // 5,000 clipped lines on one page, more than a page notes.
    {"ClippedLinesOfOnePage", kTinySpacing + Repeat(kLongLine, 5000), Paper::Letter,
     ClippedLines(1, 10, 1, 80) + std::vector<std::string>{"... and 4990 more lines clipped at the right edge"}},
    // The same over many pages: 60 lines to a page, the envelope's running over told once.
    {"ClippedLinesOfManyPages", Repeat(kLongLine, 700), Paper::Letter,
     ClippedLines(1, 10, 1, 80) +
         std::vector<std::string>{"envelope 1 runs onto a second page of letter (line 61)",
                                  "... and 690 more lines clipped at the right edge"}},
    {"EnvelopesRunningOver", Repeat(JobBytes("PROPORTIONAL", 12, 40, kAddress), 25), Paper::Com10,
     SpilledEnvelopes(10, "com10", 5) +
         std::vector<std::string>{"... and 15 more envelopes run onto a second page",
                                  "settings that fit com10 with CG Times: examples/com10/ENV.DAT"}},
    {"OneMore", kTinySpacing + Repeat(kLongLine, 11), Paper::Letter,
     ClippedLines(1, 10, 1, 80) + std::vector<std::string>{"... and 1 more line clipped at the right edge"}},
    {"TenAreAllTold", kTinySpacing + Repeat(kLongLine, 10), Paper::Letter, ClippedLines(1, 10, 1, 80)},
};

class LayoutWarningFloods : public testing::TestWithParam<FloodCase> {};

TEST_P(LayoutWarningFloods, TellTheFirstFewAndCountTheRest) {
  const FloodCase& c = GetParam();
  Interpreter interpreter(c.paper);
  LayoutWarningTally tally;
  std::size_t mostClippedOnAPage = 0;
  interpreter.HandPagesTo([&](Page&& page) {
    mostClippedOnAPage = std::max(mostClippedOnAPage, page.source.clipped.size());
    tally.Add(page);
  });
  interpreter.Feed(c.job);
  interpreter.Finish();
  std::string expected;
  for (const std::string& line : c.lines) expected += "preview: " + line + "\n";
  EXPECT_EQ(tally.Lines("preview"), expected);
  EXPECT_LE(mostClippedOnAPage, kMaxPageClippedLines);
}

INSTANTIATE_TEST_SUITE_P(Jobs, LayoutWarningFloods, testing::ValuesIn(kFloods),
                         [](const testing::TestParamInfo<FloodCase>& info) { return info.param.name; });

}  // namespace
}  // namespace envelope::pcl
