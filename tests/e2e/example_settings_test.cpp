// The settings files of examples/, one per envelope paper and font: the program prints the
// standard address through the pdf: printer, and pdftotext's word boxes must lie inside the
// envelope's address area, on one page, nothing clipped, nothing warned about.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "detached_run.hpp"
#include "e2e.hpp"
#include "pdf_words.hpp"

namespace envelope::test {
namespace {

const std::string kKeys = "Order Desk\rBox 42\r7 Main Street\rRivertown\rNorth Region\ryn";
const std::vector<std::vector<std::string>> kLines = {
    {"Order", "Desk"}, {"Box", "42"}, {"7", "Main", "Street"}, {"Rivertown"}, {"North", "Region"}};

struct ExampleCase {
  const char* paper;
  const char* folder;  // under examples/
};

void PrintTo(const ExampleCase& c, std::ostream* out) { *out << c.folder; }

const ExampleCase kExamples[] = {
    {"com10", "com10"}, {"com10", "com10/courier"}, {"monarch", "monarch"}, {"monarch", "monarch/courier"},
    {"dl", "dl"},       {"dl", "dl/courier"},       {"c5", "c5"},           {"c5", "c5/courier"},
};

class ExampleSettings : public testing::TestWithParam<ExampleCase> {};

TEST_P(ExampleSettings, PutTheAddressInTheAddressArea) {
  ASSERT_TRUE(test::pdf_words::PdftotextInstalled()) << test::pdf_words::kPdftotextMissing;
  const ExampleCase& c = GetParam();
  TempDir dir;
  dir.Write("ENV.DAT", ReadFile(std::filesystem::path(ENVELOPE_SOURCE_DIR) / "examples" / c.folder / "ENV.DAT"));
  const std::string pdf = (dir / "run.pdf").string();
  const DetachedResult run =
      RunDetachedIn(dir.Path(), {ENVELOPE_BINARY}, {"LPT1=pdf:" + pdf + "?media=" + c.paper, "TERM=xterm"}, kKeys);
  ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
  EXPECT_EQ(WEXITSTATUS(run.status), 0);
  EXPECT_EQ(run.err, "");  // no warning
  const test::pdf_words::Document doc = test::pdf_words::ReadWords(pdf);
  ASSERT_EQ(doc.pages.size(), 1u);
  const double width = doc.pages[0].width;
  const double height = doc.pages[0].height;
  ASSERT_GT(width, height);  // the envelope lies turned, long edge on top

  double left = width, previousTop = -1;
  for (std::size_t line = 0; line < kLines.size(); ++line) {
    SCOPED_TRACE("line " + std::to_string(line + 1));
    double top = 0, bottom = 0;
    for (const std::string& text : kLines[line]) {
      const test::pdf_words::Word* word = doc.Find(text, 1);
      ASSERT_NE(word, nullptr) << text;
      EXPECT_LE(word->xMax, width) << text;
      top = word->yMin;
      bottom = word->yMax;
    }
    left = std::min(left, doc.Find(kLines[line][0], 1)->xMin);
    EXPECT_GT(top, previousTop);
    previousTop = top;
    // The baseline lies inside the word's box.
    if (line == 0) {
      EXPECT_GE(top, 0.35 * height) << "first baseline at least 35% down";
    }
    if (line + 1 == kLines.size()) {
      EXPECT_LE(bottom, height - 36.0) << "last baseline 0.5 in above the bottom";
    }
  }
  EXPECT_GE(left, 0.38 * width);
  EXPECT_LE(left, 0.55 * width);
}

INSTANTIATE_TEST_SUITE_P(Papers, ExampleSettings, testing::ValuesIn(kExamples),
                         [](const testing::TestParamInfo<ExampleCase>& info) {
                           std::string name = info.param.folder;
                           for (char& ch : name) {
                             if (ch == '/') ch = '_';
                           }
                           return name;
                         });

// The standard settings on a No. 10 envelope: the fifth line on a second envelope, said on
// standard error after the run, with the file that fits; the status is the run's.
// The same when the keys run out at " Another Envelope Y/N ", an end outside the program flow.
TEST(LayoutWarningsOfTheProgram, StandardSettingsOnCom10) {
  for (const std::string& keys : {kKeys, kKeys.substr(0, kKeys.size() - 1)}) {
    SCOPED_TRACE(keys.back() == 'n' ? "normal end" : "keys run out");
    TempDir dir;
    dir.Write("ENV.DAT", std::string(kStandardSettings));
    const std::string pdf = (dir / "run.pdf").string();
    const DetachedResult run =
        RunDetachedIn(dir.Path(), {ENVELOPE_BINARY}, {"LPT1=pdf:" + pdf + "?media=com10", "TERM=xterm"}, keys);
    ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    EXPECT_EQ(run.err,
              "envelope: envelope 1 runs onto a second page of com10 (line 5)\n"
              "envelope: settings that fit com10 with CG Times: examples/com10/ENV.DAT\n");
    EXPECT_EQ(test::pdf_words::ReadWords(pdf).pages.size(), 2u);
  }
}

}  // namespace
}  // namespace envelope::test
