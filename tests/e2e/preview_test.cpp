// envelope-preview: its arguments, its errors, and the files it writes.
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "detached_run.hpp"
#include "e2e.hpp"
#include "pdf_words.hpp"

namespace envelope::test {
namespace {

// The standard job for "Order Desk" ... "North Region", as the program prints it.
const std::string kStandardJob =
    "\x1b(s1P\r\n\x1b(s4101T\r\n\x1b&l1O\r\n" + std::string(24, '\0') + "\x1b&a 40 L\r\nOrder Desk\r\nBox 42\r\n"
    "7 Main Street\r\nRivertown\r\nNorth Region\r\n\x1b&l0H\r\n\x1b" "E\r\n";

std::string StandardJob() {
  std::string job = kStandardJob;
  for (std::size_t at = job.find('\0'); at != std::string::npos; at = job.find('\0')) job.replace(at, 2, "\r\n");
  return job;
}

DetachedResult Preview(const TempDir& dir, std::vector<std::string> args, const std::string& input = {}) {
  args.insert(args.begin(), ENVELOPE_PREVIEW_BINARY);
  return RunDetachedIn(dir.Path(), args, {}, input);
}

// The width and height a PNG file's header gives.
std::pair<std::uint32_t, std::uint32_t> PngSize(const std::string& png) {
  if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) return {0, 0};
  auto at = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(png[i])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(png[i + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(png[i + 2])) << 8 | static_cast<unsigned char>(png[i + 3]);
  };
  return {at(16), at(20)};
}

std::string LastLine(const std::string& text) {
  std::string t = text;
  if (!t.empty() && t.back() == '\n') t.pop_back();
  const auto nl = t.rfind('\n');
  return nl == std::string::npos ? t : t.substr(nl + 1);
}

const char* const kUsage =
    "usage: envelope-preview [--media letter|a4|com10|monarch|dl|c5] [--dpi 10..600] [--max-pages N] JOB OUT.pdf|OUT.png|-";

struct ErrorCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::string message;  // the first line on standard error; "" for a usage error's
};

class PreviewErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(PreviewErrors, OneLineAndTheStatus) {
  const ErrorCase& c = GetParam();
  TempDir dir;
  dir.Write("job.prn", StandardJob());
  std::filesystem::create_directory(dir / "folder");
  std::filesystem::create_directory(dir / "folder.pdf");
  const DetachedResult run = Preview(dir, c.args);
  ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
  EXPECT_EQ(WEXITSTATUS(run.status), c.status);
  EXPECT_EQ(run.out, "");
  if (c.status == 2) {
    EXPECT_EQ(LastLine(run.err), kUsage);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "envelope-preview: " + c.message);
  } else {
    EXPECT_EQ(run.err, "envelope-preview: " + c.message + "\n");
  }
  // Nothing but what the test made.
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"folder", "folder.pdf", "job.prn"}));
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, PreviewErrors,
    testing::Values(
        ErrorCase{"NoArguments", {}, 2, "a JOB and an OUT file are needed"},
        ErrorCase{"OnlyJob", {"job.prn"}, 2, "a JOB and an OUT file are needed"},
        ErrorCase{"ThreeFiles", {"job.prn", "a.pdf", "b.pdf"}, 2, "too many arguments"},
        ErrorCase{"ExtraAfterOptions", {"--dpi", "100", "job.prn", "a.png", "extra"}, 2, "too many arguments"},
        ErrorCase{"OutNeitherPdfNorPng", {"job.prn", "out.txt"}, 2, "OUT must end in .pdf or .png, or be -"},
        ErrorCase{"UnknownOption", {"--colour", "job.prn", "out.pdf"}, 2, "unknown option '--colour'"},
        ErrorCase{"UnknownMedia", {"--media", "tabloid", "job.prn", "out.pdf"}, 2, "unknown media 'tabloid'"},
        ErrorCase{"MediaWithoutValue", {"job.prn", "out.pdf", "--media"}, 2, "--media needs a value"},
        ErrorCase{"DpiZero", {"--dpi", "0", "job.prn", "out.png"}, 2, "--dpi takes a whole number from 10 to 600, not '0'"},
        ErrorCase{"DpiTooHigh", {"--dpi=601", "job.prn", "out.png"}, 2, "--dpi takes a whole number from 10 to 600, not '601'"},
        ErrorCase{"DpiNotANumber", {"--dpi", "1e2", "job.prn", "out.png"}, 2, "--dpi takes a whole number from 10 to 600, not '1e2'"},
        ErrorCase{"DpiNegative", {"--dpi", "-100", "job.prn", "out.png"}, 2, "--dpi takes a whole number from 10 to 600, not '-100'"},
        ErrorCase{"MissingJob", {"none.prn", "out.pdf"}, 1, "none.prn: No such file or directory"},
        ErrorCase{"JobIsAFolder", {"folder", "out.pdf"}, 1, "folder: Is a directory"},
        ErrorCase{"OutInAMissingFolder", {"job.prn", "missing/out.pdf"}, 1, "missing/out.pdf: No such file or directory"},
        ErrorCase{"OutIsAFolder", {"job.prn", "folder.pdf"}, 1, "folder.pdf: Is a directory"}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST(Preview, HelpNamesEveryOptionOnStandardOutput) {
  TempDir dir;
  const DetachedResult run = Preview(dir, {"--help"});
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(WEXITSTATUS(run.status), 0);
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "Usage: envelope-preview [options] JOB OUT");
  for (const char* word : {"--media", "--dpi", "--version", "letter", "com10", "standard input"}) {
    EXPECT_NE(run.out.find(word), std::string::npos) << word;
  }
}

TEST(Preview, PdfOfTheStandardJob) {
  ASSERT_TRUE(test::pdf_words::PdftotextInstalled()) << test::pdf_words::kPdftotextMissing;
  TempDir dir;
  dir.Write("job.prn", StandardJob());
  const DetachedResult run = Preview(dir, {"job.prn", "out.PDF"});
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.err;
  const test::pdf_words::Document doc = test::pdf_words::ReadWords((dir / "out.PDF").string());
  ASSERT_EQ(doc.pages.size(), 1u);
  const test::pdf_words::Word* order = doc.Find("Order");
  ASSERT_NE(order, nullptr);
  EXPECT_NEAR(order->xMin, 158.4, 0.1);
  EXPECT_NE(doc.Find("Region"), nullptr);
}

// On Com-10 the fifth line goes to a second page: two pictures, the second named OUT-2.
TEST(Preview, OnePngPerPageAtTheResolution) {
  TempDir dir;
  dir.Write("job.prn", StandardJob());
  const DetachedResult run = Preview(dir, {"--media=com10", "--dpi", "100", "job.prn", "env.png"});
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.err;
  EXPECT_EQ(PngSize(ReadFile(dir / "env.png")), (std::pair<std::uint32_t, std::uint32_t>{950, 413}));
  EXPECT_EQ(PngSize(ReadFile(dir / "env-2.png")), (std::pair<std::uint32_t, std::uint32_t>{950, 413}));
  EXPECT_FALSE(std::filesystem::exists(dir / "env-3.png"));

  const DetachedResult letter = Preview(dir, {"job.prn", "letter.png"});
  EXPECT_EQ(PngSize(ReadFile(dir / "letter.png")), (std::pair<std::uint32_t, std::uint32_t>{1650, 1275})) << "150 dpi by default";
  const DetachedResult fromInput = Preview(dir, {"--dpi", "100", "-", "stdin.png"}, StandardJob());
  EXPECT_EQ(PngSize(ReadFile(dir / "stdin.png")), (std::pair<std::uint32_t, std::uint32_t>{1100, 850}));
}

TEST(Preview, AJobWithoutMarksWritesNoFile) {
  TempDir dir;
  dir.Write("job.prn", "\x1b&l1O\r\n\r\n\x1b&l0H\x1b" "E");
  const DetachedResult run = Preview(dir, {"job.prn", "out.pdf"});
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(WEXITSTATUS(run.status), 0);
  EXPECT_EQ(run.err, "envelope-preview: job.prn: the job prints no page\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "out.pdf"));
}

// Random bytes (with many escapes and form feeds) print as a printer prints them: the tool ends
// in time with status 0 and writes its pages.
TEST(Preview, GarbageRendersAndEnds) {
  TempDir dir;
  std::mt19937 random(12);
  std::string garbage;
  for (int i = 0; i < 200'000; ++i) {
    const auto byte = static_cast<char>(random() % 256);
    garbage += (i % 97 == 0) ? '\x1b' : byte;
  }
  garbage += "\x1b(s";  // cut off
  dir.Write("garbage.prn", garbage);
  for (const char* out : {"garbage.pdf", "garbage.png"}) {
    SCOPED_TRACE(out);
    const DetachedResult run = Preview(dir, {"--dpi", "10", "garbage.prn", out});
    ASSERT_TRUE(WIFEXITED(run.status)) << "killed after the time limit";
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(dir / out));
  }
}

}  // namespace
}  // namespace envelope::test
