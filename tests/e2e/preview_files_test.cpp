// envelope-preview on jobs of any length and on files that must not be lost: the memory it takes
// (one page, under a limit of the address space), the page bound, the job that is also OUT, a
// full disk, and the pages of an earlier run.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "detached_run.hpp"
#include "e2e.hpp"
#include "pdf_words.hpp"

namespace envelope::test {
namespace {

namespace fs = std::filesystem;

// The address space the preview gets in the memory tests: the fonts, cairo and one page fit
// many times over; a job kept whole (10 MB of text at one place) does not.
constexpr int kAddressSpaceKb = 120000;

// `pages` pages, each with one line of text.
std::string PagesJob(int pages) {
  std::string job = "\x1b&l1O";
  for (int i = 1; i <= pages; ++i) job += "Page " + std::to_string(i) + "\r\n\x0c";
  return job;
}

DetachedResult Preview(const TempDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), ENVELOPE_PREVIEW_BINARY);
  return RunDetachedIn(dir.Path(), args, {});
}

// The preview run by a shell script (`$0` is the preview), for limits and mounts.
DetachedResult PreviewScript(const TempDir& dir, const std::string& script, int seconds = 20) {
  return RunDetachedIn(dir.Path(), {"/bin/sh", "-c", script, ENVELOPE_PREVIEW_BINARY}, {}, {}, seconds);
}

std::vector<std::string> Files(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.Path())) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

int Status(const DetachedResult& run) { return WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1; }

TEST(PreviewMemory, TenMegabytesOfTextOnOnePageFitInALimitedAddressSpace) {
  if (UnderSanitizer()) GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
  ASSERT_TRUE(test::pdf_words::PdftotextInstalled()) << test::pdf_words::kPdftotextMissing;
  TempDir dir;
  std::mt19937 random(7);
  std::string text(10'000'000, 'x');
  for (char& c : text) c = static_cast<char>('A' + random() % 26);
  dir.Write("one-page.prn", "\x1b&k0H" + text + "\r\nEnd\r\n");
  // pdfinfo, as reading the words of 65,536 glyphs in one place takes pdftotext long.
  const DetachedResult run = PreviewScript(
      dir, "(ulimit -v " + std::to_string(kAddressSpaceKb) + " && exec \"$0\" one-page.prn one.pdf) && pdfinfo one.pdf");
  EXPECT_EQ(Status(run), 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("\nPages:           1\n"), std::string::npos) << run.out;
}

// Random bytes never end: the preview stops at the page bound with one line, in time and within
// the limit, and writes no PDF; PNG pages already written stay.
TEST(PreviewMemory, AnEndlessJobStopsAtThePageBound) {
  if (UnderSanitizer()) GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
  TempDir dir;
  const std::string limit = "ulimit -v " + std::to_string(kAddressSpaceKb) + " && ";
  const DetachedResult pdf = PreviewScript(dir, limit + "exec \"$0\" /dev/urandom endless.pdf");
  EXPECT_EQ(Status(pdf), 1);
  EXPECT_EQ(pdf.err, "envelope-preview: /dev/urandom: prints more than 1000 pages (--max-pages N allows more)\n");
  const DetachedResult png = PreviewScript(dir, limit + "exec \"$0\" --dpi 10 --max-pages 3 /dev/urandom endless.png");
  EXPECT_EQ(Status(png), 1);
  EXPECT_EQ(png.err, "envelope-preview: /dev/urandom: prints more than 3 pages (--max-pages N allows more)\n");
  EXPECT_EQ(Files(dir), (std::vector<std::string>{"endless-2.png", "endless-3.png", "endless.png"}));
}

// Whatever runs out, the end is one line and status 1: the limit is lowered until the program
// cannot even be loaded, and every run on the way either succeeds or fails so.
TEST(PreviewMemory, RunningOutOfMemoryIsOneLineAndStatusOne) {
  if (UnderSanitizer()) GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
  TempDir dir;
  dir.Write("job.prn", "\x1b&k0H" + std::string(2'000'000, 'W') + "\r\n" + PagesJob(20));
  int failures = 0;
  for (int kb = 60000; kb >= 4000; kb -= 4000) {
    SCOPED_TRACE(kb);
    const DetachedResult run = PreviewScript(dir, "ulimit -v " + std::to_string(kb) + " && exec \"$0\" job.prn out.pdf");
    if (Status(run) == 127) break;  // the loader could not map the libraries
    ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status << ": " << run.err;
    if (Status(run) == 0) continue;
    EXPECT_EQ(Status(run), 1);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.err.rfind("envelope-preview: ", 0), 0u) << run.err;
    // It names the file it was reading or writing.
    EXPECT_TRUE(run.err == "envelope-preview: job.prn: Cannot allocate memory\n" ||
                run.err == "envelope-preview: out.pdf: Cannot allocate memory\n")
        << run.err;
    ++failures;
  }
  EXPECT_GT(failures, 0) << "no limit made the program itself run out";
}

// Jobs that would make the preview keep without bound: lines so close together that millions
// fit on one page, each clipped; the warnings, told for the first few and then counted. Memory
// stays that of one page (within the limit), the warnings a few lines.
struct FloodJob {
  const char* name;
  std::string job;
  const char* summary;   // the last line on standard error
};

void PrintTo(const FloodJob& c, std::ostream* out) { *out << c.name; }

std::string ShortLines(const std::string& head, const std::string& line, std::size_t count) {
  std::string job = head;
  job.reserve(head.size() + line.size() * count);
  for (std::size_t i = 0; i < count; ++i) job += line;
  return job;
}

class PreviewFloods : public testing::TestWithParam<FloodJob> {};

TEST_P(PreviewFloods, StayWithinOnePageAndAFewLines) {
  if (UnderSanitizer()) GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
  const FloodJob& c = GetParam();
  TempDir dir;
  dir.Write("flood.prn", c.job);
  const DetachedResult run = PreviewScript(
      dir, "ulimit -v " + std::to_string(kAddressSpaceKb) + " && exec \"$0\" flood.prn flood.pdf", 60);
  EXPECT_EQ(Status(run), 0) << run.err.substr(0, 2000);
  EXPECT_LE(std::count(run.err.begin(), run.err.end(), '\n'), 13) << run.err.substr(0, 2000);
  const std::string last = run.err.substr(run.err.rfind('\n', run.err.size() - 2) + 1);
  EXPECT_EQ(last, std::string("envelope-preview: ") + c.summary + "\n");
  EXPECT_TRUE(fs::exists(dir / "flood.pdf"));
}

const FloodJob kFloodJobs[] = {
    // ESC &l0.0001C: a line spacing of 1/480,000 in, 8 M lines without a carriage return (each
    // line's glyph past the right edge once 80 have printed).
    {"EightMillionShortLines", ShortLines("\x1b&l0.0001C", "x\n", 8'000'000),
     "... and 4739910 more lines clipped at the right edge"},
    // 100-character lines at the usual spacing, 60 to a page over 900 pages.
    {"ClippedLinesOverManyPages", ShortLines("", std::string(100, 'x') + "\r\n", 54'000),
     "... and 53990 more lines clipped at the right edge"},
};

INSTANTIATE_TEST_SUITE_P(Jobs, PreviewFloods, testing::ValuesIn(kFloodJobs),
                         [](const testing::TestParamInfo<FloodJob>& info) { return info.param.name; });

TEST(PreviewFiles, MaxPagesBoundsTheOutput) {
  TempDir dir;
  dir.Write("three.prn", PagesJob(3));
  const DetachedResult over = Preview(dir, {"--max-pages", "2", "three.prn", "out.pdf"});
  EXPECT_EQ(Status(over), 1);
  EXPECT_EQ(over.err, "envelope-preview: three.prn: prints more than 2 pages (--max-pages N allows more)\n");
  EXPECT_FALSE(fs::exists(dir / "out.pdf"));
  const DetachedResult enough = Preview(dir, {"--max-pages=3", "three.prn", "out.pdf"});
  EXPECT_EQ(Status(enough), 0) << enough.err;
  EXPECT_TRUE(fs::exists(dir / "out.pdf"));
}

// OUT that is JOB, by its name, another spelling, a hard link or a symbolic link, is refused
// before anything is read; the job stays as it was.
TEST(PreviewFiles, AnOutThatIsTheJobIsRefused) {
  TempDir dir;
  const std::string job = PagesJob(2);
  dir.Write("in.pdf", job);
  ASSERT_EQ(::link((dir / "in.pdf").c_str(), (dir / "hard.pdf").c_str()), 0);
  ASSERT_EQ(::symlink("in.pdf", (dir / "soft.pdf").c_str()), 0);
  dir.Write("in-2.png", job);
  for (const auto& [in, out] : std::vector<std::pair<std::string, std::string>>{
           {"in.pdf", "in.pdf"}, {"in.pdf", "./in.pdf"}, {"in.pdf", "hard.pdf"}, {"in.pdf", "soft.pdf"}, {"in-2.png", "in.png"}}) {
    SCOPED_TRACE(in + " " + out);
    const DetachedResult run = Preview(dir, {in, out});
    EXPECT_EQ(Status(run), 1);
    const std::string refused = out == "in.png" ? "in-2.png" : out;
    EXPECT_EQ(run.err, "envelope-preview: " + refused + ": this is the JOB file, which would be overwritten\n");
  }
  EXPECT_EQ(ReadFile(dir / "in.pdf"), job);
  EXPECT_EQ(ReadFile(dir / "in-2.png"), job);
  EXPECT_TRUE(fs::is_symlink(dir / "soft.pdf"));
}

// A run of fewer pages than an earlier one replaces its own pages and removes nothing.
TEST(PreviewFiles, APngRunLeavesThePagesOfAnEarlierLongerRun) {
  TempDir dir;
  dir.Write("two.prn", PagesJob(2));
  dir.Write("env-3.png", "page 3 of an earlier run");
  dir.Write("env.png", "page 1 of an earlier run");
  const DetachedResult run = Preview(dir, {"--dpi", "10", "two.prn", "env.png"});
  EXPECT_EQ(Status(run), 0) << run.err;
  EXPECT_EQ(ReadFile(dir / "env-3.png"), "page 3 of an earlier run");
  EXPECT_EQ(ReadFile(dir / "env.png").substr(1, 3), "PNG");
  EXPECT_EQ(ReadFile(dir / "env-2.png").substr(1, 3), "PNG");
  EXPECT_EQ(Files(dir), (std::vector<std::string>{"env-2.png", "env-3.png", "env.png", "two.prn"}));
}

// A full file system (a small tmpfs in a mount namespace of the test's own): the earlier PDF
// and PNG stay whole, no temporary is left, and the failure is one line, status 1.
TEST(PreviewFiles, AFullDiskLeavesTheEarlierFiles) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root for a mount namespace";
  TempDir dir;
  dir.Write("many.prn", PagesJob(400));
  dir.Write("good.pdf", "%PDF- the earlier, good file");
  const std::string script = R"(
    mkdir small && unshare --mount --propagation private sh -c '
      mount -t tmpfs -o size=64k tmpfs small || exit 99
      cp good.pdf small/out.pdf && cp good.pdf small/out.png
      head -c 1000000 /dev/zero >small/fill 2>/dev/null
      "$0" many.prn small/out.pdf; echo "pdf $?"
      "$0" --dpi 100 many.prn small/out.png; echo "png $?"
      cmp -s good.pdf small/out.pdf && echo "pdf kept"
      cmp -s good.pdf small/out.png && echo "png kept"
      ls -A small | tr "\n" " "' "$0")";
  const DetachedResult run = PreviewScript(dir, script, 60);
  if (Status(run) == 99) GTEST_SKIP() << "no tmpfs mount here: " << run.err;
  EXPECT_EQ(run.out, "pdf 1\npng 1\npdf kept\npng kept\nfill out.pdf out.png ");
  EXPECT_EQ(run.err,
            "envelope-preview: small/out.pdf: No space left on device\n"
            "envelope-preview: small/out.png: No space left on device\n");
}

}  // namespace
}  // namespace envelope::test
