// PCL interpreter cases from tests/data/pcl_interpreter.test: a job's bytes in, the pages and
// their runs out, the same read whole and one byte at a time, with the built-in glyph widths.
// The seeds of the interpreter's fuzz target are golden cases there ("corpus NAME": the first
// byte chooses the paper setting, as in the fuzzer; the job is the rest).
//
// A page is written as "page PAPER ORIENTATION WIDTHxHEIGHT", each of its runs under it as
// "run X Y TYPEFACE SPACING POINTS PITCH "TEXT"" (positions in dots, the text escaped), then
// "set ID" when its symbol set is not PC-8.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "data_cases.hpp"
#include "pcl/interpreter.hpp"

namespace envelope::pcl {
namespace {

std::vector<std::string> PagesText(const std::vector<Page>& pages) {
  std::vector<std::string> lines;
  for (const Page& page : pages) {
    std::ostringstream head;
    head << "page " << SizeOf(page.paper).name << ' '
         << (page.orientation == Orientation::Portrait ? "portrait" : "landscape") << ' ' << page.widthDots << 'x'
         << page.heightDots;
    lines.push_back(head.str());
    for (const Run& run : page.runs) {
      std::ostringstream line;
      line << "run " << run.x << ' ' << run.y << ' '
           << (run.font.typeface == Typeface::Courier ? "courier" : "cgtimes") << ' '
           << (run.font.spacing == Spacing::Fixed ? "fixed" : "proportional") << ' ' << run.font.pointSize << ' '
           << run.font.pitch << " \"" << test::Escape(run.text) << '"';
      if (run.font.symbolSet != codepage::SymbolSet::Pc8) line << " set " << codepage::InfoOf(run.font.symbolSet).id;
      lines.push_back(line.str());
    }
  }
  return lines;
}

std::vector<Page> ByteByByte(std::string_view bytes, Paper media) {
  Interpreter interpreter(media);
  std::vector<Page> pages;
  for (const char c : bytes) {
    interpreter.Feed(static_cast<std::uint8_t>(c));
    for (Page& page : interpreter.TakePages()) pages.push_back(std::move(page));
  }
  for (Page& page : interpreter.Finish()) pages.push_back(std::move(page));
  return pages;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  " + line + "\n";
  return text;
}

TEST(PclInterpreterData, EveryCaseOfTheDataFile) {
  const auto file = test::DataFile("pcl_interpreter.test");
  const auto cases = test::ReadDataCases(file);
  EXPECT_FALSE(cases.empty());
  for (const test::DataCase& c : cases) {
    SCOPED_TRACE(file.string() + ":" + std::to_string(c.line));
    std::string bytes;
    Paper media = Paper::Letter;
    if (c.kind == "bytes") {
      bytes = test::Unescape(c.argument);
    } else if (c.kind == "corpus") {
      bytes = test::FileBytes(test::CorpusFile("pcl", c.argument));
      ASSERT_FALSE(bytes.empty()) << "no seed " << c.argument;
      media = static_cast<Paper>(static_cast<std::uint8_t>(bytes[0]) % 6);
      bytes.erase(0, 1);
    } else {
      ADD_FAILURE() << "unknown case kind " << c.kind;
      continue;
    }
    const std::vector<Page> whole = InterpretPcl(bytes, media);
    EXPECT_EQ(Lines(PagesText(whole)), Lines(c.expected));
    EXPECT_EQ(ByteByByte(bytes, media), whole) << "the pages depend on the chunking";
  }
}

}  // namespace
}  // namespace envelope::pcl
