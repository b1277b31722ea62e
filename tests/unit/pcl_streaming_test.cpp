// The interpreter as a stream: any chunking gives the same pages, state carries across feeds,
// pages are handed out as they complete, and no input makes the work or the output unbounded.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pcl/page_pump.hpp"
#include "pcl_job_pieces.hpp"

namespace envelope::pcl {
namespace {

using test::JobBytes;
using test::kAddress;
using test::Placed;
using test::PlacedPages;
using test::PlacedRuns;

std::vector<Page> InPieces(const std::string& bytes, const std::vector<std::size_t>& cuts) {
  Interpreter interpreter;
  std::size_t at = 0;
  std::vector<Page> pages;
  for (const std::size_t cut : cuts) {
    interpreter.Feed(std::string_view(bytes).substr(at, cut - at));
    for (Page& page : interpreter.TakePages()) pages.push_back(std::move(page));
    at = cut;
  }
  interpreter.Feed(std::string_view(bytes).substr(at));
  for (Page& page : interpreter.Finish()) pages.push_back(std::move(page));
  return pages;
}

TEST(PclStreaming, AnyChunkingGivesTheSamePages) {
  const std::string inputs[] = {
      JobBytes("PROPORTIONAL", 12.0f, 40.0f, kAddress) + JobBytes("COURIER", 3.0f, 12.5f, kAddress),
      "\x1B(s1p4101T\x1B&l1o0H\x1B&a 10 LA B\x1B*b3W\x1B\x1B\x1B" "C\x1B&p2X\r\nD\fE\x1B&a3MFGHIJKL\rM\x1B&a 4",
  };
  for (const std::string& bytes : inputs) {
    const std::vector<Page> whole = InterpretPcl(bytes);
    ASSERT_FALSE(whole.empty());
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) EXPECT_EQ(InPieces(bytes, {cut}), whole) << "cut at " << cut;
    std::vector<std::size_t> everyByte;
    for (std::size_t i = 1; i < bytes.size(); ++i) everyByte.push_back(i);
    EXPECT_EQ(InPieces(bytes, everyByte), whole);
  }
}

TEST(PclStreaming, StateCarriesAcrossFeedsAndTakes) {
  Interpreter interpreter(Paper::Com10);
  interpreter.Feed("\x1B(s1P\x1B&l1O\x1B&a");
  EXPECT_TRUE(interpreter.TakePages().empty());
  interpreter.Feed(" 10 LA");  // ends the command begun in the first feed
  EXPECT_TRUE(interpreter.TakePages().empty()) << "the page is not ejected yet";
  EXPECT_TRUE(interpreter.PageHoldsMarks());
  interpreter.Feed("\f");
  const std::vector<Page> pages = interpreter.TakePages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].paper, Paper::Com10);
  ASSERT_EQ(pages[0].runs.size(), 1u);
  EXPECT_EQ(pages[0].runs[0].x, 60 + 150);
  EXPECT_EQ(pages[0].runs[0].font.typeface, Typeface::CgTimes);
  EXPECT_TRUE(interpreter.TakePages().empty()) << "taken pages are not handed out twice";
}

TEST(PclStreaming, FinishEjectsTheLastPageAndDropsACutOffCommand) {
  Interpreter interpreter;
  interpreter.Feed("A\x1B&a 2");
  const std::vector<Page> pages = interpreter.Finish();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(PlacedRuns(pages[0]), (std::vector<Placed>{{75, 188, "A"}}));
  interpreter.Feed("0LB");  // not the rest of the dropped command: text
  EXPECT_EQ(PlacedPages(interpreter.Finish()), (std::vector<std::vector<Placed>>{{{105, 188, "0LB"}}}));
  EXPECT_TRUE(interpreter.Finish().empty());
}

TEST(PclStreaming, LargeValuesAndLongInputsStayBounded) {
  const std::string bursts[] = {
      "\x1B*b2147483647W" + std::string(40000, 'x'),  // 32767 data bytes skipped, the rest is text
      "\x1B&l99999999999O\x1B&l99999999A\x1B&l99999E\x1B&l99999F\x1B&a99999R\x1B&a99999C\x1B&a99999M",
      "\x1B&k0H\t\t\b\b\x1B&l0C" + std::string(10000, '\n'),  // no movement at all
      "\x1B&l0.0001D\x1B&k32767H\x1B(s0.0001h99999v0.00001H" + std::string(100, 'W'),
  };
  for (const std::string& bytes : bursts) {
    const std::vector<Page> pages = InterpretPcl(bytes + "\rZ");
    ASSERT_EQ(pages.size(), 1u);
    for (const pcl::Run& run : pages[0].runs) {
      EXPECT_GE(run.x, 0);
      EXPECT_LE(run.x, pages[0].widthDots);
      EXPECT_GE(run.y, 0);
      EXPECT_LE(run.y, pages[0].heightDots);
    }
  }
  // A page per glyph at most, however the glyphs and ejects are mixed.
  std::string many;
  std::uint32_t seed = 12345;
  for (int i = 0; i < 200000; ++i) {
    seed = seed * 1103515245u + 12345u;
    many += static_cast<char>(seed >> 24);
  }
  std::size_t glyphs = 0;
  const std::vector<Page> pages = InterpretPcl(many);
  for (const Page& page : pages) {
    EXPECT_FALSE(page.runs.empty());
    for (const pcl::Run& run : page.runs) {
      EXPECT_EQ(run.text.size(), run.advances.size());
      glyphs += run.text.size();
    }
  }
  EXPECT_LE(pages.size(), glyphs);
  EXPECT_LE(glyphs, many.size());
}

// Text piled up in one place (an HMI of 0 draws every glyph where the last one stood) fills a
// page up to its bound and no further, so a page's memory is bounded; the next page is fresh.
TEST(PclStreaming, APageKeepsAtMostItsBoundOfGlyphs) {
  auto glyphs = [](const Page& page) {
    std::size_t n = 0;
    for (const pcl::Run& run : page.runs) n += run.text.size();
    return n;
  };
  const std::string piled = "\x1b&k0H" + std::string(kMaxPageGlyphs + 5000, 'W');
  const std::vector<Page> pages = InterpretPcl(piled + "\fAfter\r\n\x1b&k12H" + std::string(3, 'x'));
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(glyphs(pages[0]), kMaxPageGlyphs);
  EXPECT_EQ(glyphs(pages[1]), 8u) << "After, then xxx";
  EXPECT_EQ(pages[1].runs.front().text, "After");
}

}  // namespace
}  // namespace envelope::pcl

namespace envelope::pcl {
namespace {

// The pump hands each page on as the printer ejects it, before the bytes after it are read.
TEST(PagePump, HandsEachPageOnAsItIsEjected) {
  std::vector<std::string> seen;
  PagePump pump(Paper::Letter, nullptr, [&](const Page& page) {
    seen.push_back(page.runs.empty() ? "" : page.runs.front().text);
    return true;
  });
  struct Step {
    const char* bytes;
    std::vector<std::string> seen;  // after these bytes
  };
  const Step steps[] = {{"One", {}}, {"\f", {"One"}}, {"Two\x1b", {"One"}}, {"E", {"One", "Two"}}, {"\f\fThree", {"One", "Two"}}};
  for (const Step& step : steps) {
    EXPECT_TRUE(pump.Feed(std::string_view(step.bytes)));
    EXPECT_EQ(seen, step.seen) << "after " << step.bytes;
  }
  EXPECT_TRUE(pump.Finish());
  EXPECT_EQ(seen, (std::vector<std::string>{"One", "Two", "Three"}));
  EXPECT_EQ(pump.Pages(), 3);
}

// A sink that refuses a page stops the pump: no page after it, and every feed says so.
TEST(PagePump, ASinkThatRefusesStopsIt) {
  int handed = 0;
  PagePump pump(Paper::Letter, nullptr, [&](const Page&) { return ++handed < 2; });
  EXPECT_TRUE(pump.Feed(std::string_view("A\f")));
  EXPECT_FALSE(pump.Feed(std::string_view("B\fC\fD\f")));
  EXPECT_TRUE(pump.Stopped());
  EXPECT_FALSE(pump.Feed('E'));
  EXPECT_FALSE(pump.Finish());
  EXPECT_EQ(handed, 2);
  EXPECT_EQ(pump.Pages(), 2);
}

// The warnings of every page are gathered, told as of the envelope the pump is given.
TEST(PagePump, GathersTheWarningsOfEveryPage) {
  PagePump pump(Paper::Letter, nullptr, [](const Page&) { return true; });
  const std::string clipped = std::string(90, 'x') + "\r\n";
  pump.Feed(clipped);
  pump.Finish();
  pump.TellAsEnvelope(7);
  pump.Feed("\x1b" "E\r\n" + clipped);
  pump.Finish();
  EXPECT_EQ(pump.Warnings().Lines("p"),
            "p: envelope 1 line 1 is clipped at the right edge after 80 characters\n"
            "p: envelope 7 line 1 is clipped at the right edge after 80 characters\n");
}

}  // namespace
}  // namespace envelope::pcl
