// envelope-merge and envelope-preview given inputs that never end, are huge, or are no text at
// all: each stops in bounded time and memory with one line naming the input, or reads what a
// user would expect read (a vCard's PHOTO of any length is not an address). And an output that
// is one of the inputs is refused before a byte is written.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "detached_run.hpp"
#include "e2e.hpp"

namespace envelope::test {
namespace {

namespace fs = std::filesystem;

constexpr int kSeconds = 30;               // far more than any case takes
constexpr int kAddressSpaceKb = 200000;    // `ulimit -v` of the cases that set it
constexpr rlim_t kTemporaryBlocks = 8192;  // `ulimit -f` (KiB): what a copy may write at most

// A case: a shell script run in a folder of its own, where "$0" is envelope-merge and "$1"
// envelope-preview, after the files of `make` are written there.
struct HostileCase {
  const char* name;
  void (*make)(const TempDir& dir);
  const char* script;
  int status;
  const char* err;  // part of standard error
  const char* out;  // part of standard output
};

void Nothing(const TempDir&) {}

// A header row of 1.3 MB (a quoted line end early in it), then one row.
void HugeHeader(const TempDir& dir) {
  std::string header = "\"Notes\nand more\",";
  for (int k = 0; header.size() < 1'300'000; ++k) header += "c" + std::to_string(k) + ",";
  dir.Write("huge.csv", header + "Name\nx,y\n");
}

// A card with a 1.5 MB PHOTO on one line and a long folded X- property, as phones export them.
void PhotoCard(const TempDir& dir) {
  std::string folded;
  for (int k = 0; k < 20000; ++k) folded += std::string(74, 'Q') + "\r\n ";
  dir.Write("phone.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ida Long\r\nPHOTO;ENCODING=b;TYPE=JPEG:" +
                             std::string(1'500'000, 'A') + "\r\nX-CUSTOM:" + folded +
                             "end\r\nADR:;;1 Photo Lane;Oslo;;0150;Norway\r\nEND:VCARD\r\n");
}

// A card whose address itself is over the limit: the card is the problem, named by its line.
void HugeAddressCard(const TempDir& dir) {
  dir.Write("wide.vcf", "BEGIN:VCARD\r\nFN:Ann Wide\r\nADR:;;" + std::string(1'200'000, 'S') +
                            ";Town;;1;\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:Bo Fine\r\nADR:;;2 Main St;Town;;1;\r\nEND:VCARD\r\n");
}

// A CSV row whose street is over the limit: that record is the error, named; the next is read.
void HugeCsvField(const TempDir& dir) {
  dir.Write("wide.csv", "Name,Street,City\nAnn Wide," + std::string(1'200'000, 'S') + ",Town\nBo Fine,2 Main St,Town\n");
}

void OneEndlessLine(const TempDir& dir) { dir.Write("line.txt", std::string(3'000'000, 'x')); }

void Utf16WithoutMark(const TempDir& dir) {
  const std::string text = "Name,Street,City\nAl Vance,5 Oak Ave,Austin\n";
  std::string wide;
  for (const char c : text) wide += std::string{c, '\0'};
  dir.Write("wide.csv", wide);
}

class MergeHostileInputs : public ::testing::TestWithParam<HostileCase> {};

TEST_P(MergeHostileInputs, StopInBoundedTimeNamingTheInput) {
  const HostileCase& c = GetParam();
  if (UnderSanitizer() && std::string(c.script).find("ulimit -v") != std::string::npos)
    GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
  TempDir dir;
  c.make(dir);
  fs::create_directory(dir / "tmp");
  const std::string script = "ulimit -f " + std::to_string(kTemporaryBlocks) + " && " + c.script;
  const DetachedResult run =
      RunDetachedIn(dir.Path(), {"/bin/sh", "-c", script, ENVELOPE_MERGE_BINARY, ENVELOPE_PREVIEW_BINARY},
                    {"PATH=/usr/bin:/bin", "TMPDIR=" + (dir / "tmp").string()}, {}, kSeconds);
  ASSERT_TRUE(WIFEXITED(run.status)) << "wait status " << run.status << ": " << run.err;
  EXPECT_EQ(WEXITSTATUS(run.status), c.status) << run.err;
  EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
  EXPECT_TRUE(fs::is_empty(dir / "tmp")) << "a temporary file left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Merge, MergeHostileInputs,
    ::testing::Values(
        HostileCase{"DevZero", Nothing, "exec \"$0\" --dry-run /dev/zero", 1,
                    "envelope-merge: /dev/zero: a zero byte on line 1: not UTF-8 text", ""},
        HostileCase{"DevUrandom", Nothing, "exec \"$0\" --dry-run /dev/urandom", 1,
                    "envelope-merge: /dev/urandom: a zero byte on line", ""},
        HostileCase{"EndlessStandardInputStopsAtTheLimit", Nothing,
                    "yes 'Ann Example' | \"$0\" --dry-run --input-limit 4M -", 1,
                    "envelope-merge: (standard input): more than 4 MiB that can be read only once (--input-limit SIZE", ""},
        HostileCase{"EndlessStandardInputStopsAtTheFileSizeLimit", Nothing, "yes 'Ann Example' | \"$0\" --dry-run -", 1,
                    "envelope-merge: (standard input): File too large", ""},
        HostileCase{"OneEndlessLine", OneEndlessLine, "exec \"$0\" --dry-run line.txt", 1,
                    "envelope-merge: line.txt: no line end in its first 1 MiB", ""},
        HostileCase{"CsvHeaderOverTheLimitIsNoData", HugeHeader, "exec \"$0\" --dry-run huge.csv", 1,
                    "envelope-merge: huge.csv: a header row longer than 1048576 bytes", ""},
        HostileCase{"VcardPhotoOfAnyLengthInLimitedMemory", PhotoCard,
                    "ulimit -v 200000 && exec \"$0\" --dry-run phone.vcf", 0, "1 envelope listed",
                    "  Ida Long\n  1 Photo Lane\n  0150 Oslo\n  Norway\n"},
        HostileCase{"VcardAddressOverTheLimitNamesTheCardAndLine", HugeAddressCard, "exec \"$0\" --dry-run wide.vcf", 1,
                    "wide.vcf:1: record 1 (Ann Wide): line 3: ADR longer than 1048576 bytes", ""},
        HostileCase{"CsvFieldOverTheLimitNamesTheRecord", HugeCsvField, "exec \"$0\" --dry-run --skip-bad wide.csv", 1,
                    "wide.csv:2: record 1: a field longer than 1048576 bytes", "wide.csv:3: record 2\n  Bo Fine\n"},
        HostileCase{"Utf16WithoutItsMark", Utf16WithoutMark, "exec \"$0\" --dry-run wide.csv", 0, "1 envelope listed",
                    "  Al Vance\n  5 Oak Ave\n  Austin\n"},
        HostileCase{"PreviewOfDevZero", Nothing, "exec \"$1\" /dev/zero out.pdf", 1,
                    "envelope-preview: /dev/zero: nothing but zero bytes in its first 1 MiB: not a print job", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// LPT1=file:, pdf: or a path, or --preview, naming an input (itself, or through a symbolic or
// hard link): refused before anything is written, the input unchanged.
struct OutputCase {
  const char* name;
  const char* link;  // "symlink", "hardlink" or "" for the input's own name
  std::string (*lpt1)(const std::string& out);
  bool preview;
};

class MergeOutputIsAnInput : public ::testing::TestWithParam<OutputCase> {};

TEST_P(MergeOutputIsAnInput, IsRefusedBeforeAnythingIsWritten) {
  const OutputCase& c = GetParam();
  TempDir dir;
  dir.Write("ENV.DAT", "FIXED,0,10\r\n");
  const std::string book = "Ann Example\n1 Main St\n\nBo Example\n2 Main St\n";
  dir.Write("book.txt", book);
  std::string out = "book.txt";
  if (std::string(c.link) == "symlink") fs::create_symlink("book.txt", dir / (out = "out.prn"));
  if (std::string(c.link) == "hardlink") fs::create_hard_link(dir / "book.txt", dir / (out = "out.prn"));
  std::vector<std::string> args = {ENVELOPE_MERGE_BINARY};
  if (c.preview) args.insert(args.end(), {"--preview", out});
  args.push_back("book.txt");
  std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
  if (c.lpt1 != nullptr) env.push_back("LPT1=" + c.lpt1(out));
  const DetachedResult run = RunDetachedIn(dir.Path(), args, env, {}, kSeconds);
  ASSERT_TRUE(WIFEXITED(run.status)) << run.err;
  EXPECT_EQ(WEXITSTATUS(run.status), 1);
  EXPECT_EQ(run.err, "envelope-merge: " + out + ": is also an input of the run; nothing written\n");
  EXPECT_EQ(ReadFile(dir / "book.txt"), book);
  EXPECT_FALSE(fs::exists(dir / ".envelope-merge")) << "a journal was begun";
}

INSTANTIATE_TEST_SUITE_P(
    Merge, MergeOutputIsAnInput,
    ::testing::Values(OutputCase{"FilePrinter", "", [](const std::string& o) { return "file:" + o; }, false},
                      OutputCase{"PdfPrinter", "", [](const std::string& o) { return "pdf:" + o; }, false},
                      OutputCase{"DevicePath", "", [](const std::string& o) { return o; }, false},
                      OutputCase{"FilePrinterThroughASymbolicLink", "symlink", [](const std::string& o) { return "file:" + o; }, false},
                      OutputCase{"PdfPrinterThroughAHardLink", "hardlink", [](const std::string& o) { return "pdf:" + o; }, false},
                      OutputCase{"PreviewFile", "", nullptr, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace envelope::test
