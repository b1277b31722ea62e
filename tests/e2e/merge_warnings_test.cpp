// envelope-merge's warnings of what may print wrong (--preview, a pdf: printer) name the file,
// line and record of the envelope, and their hint names a settings file that fits, never the
// one in use.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "detached_run.hpp"
#include "e2e.hpp"

namespace envelope::test {
namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(ENVELOPE_SOURCE_DIR) / "examples";

// A line longer than a Com-10 envelope is wide, in the second record.
constexpr const char* kBook =
    "Ann Short\n1 Main St\n\nBo Long\n"
    "12345678901234567890123456789012345678901234567890"
    "12345678901234567890123456789012345678901234567890 Street\n";

// --preview, or printing to a pdf: printer.
std::string PreviewIn(const fs::path& folder, bool printed = false) {
  const std::vector<std::string> args =
      printed ? std::vector<std::string>{ENVELOPE_MERGE_BINARY, "book.txt"}
              : std::vector<std::string>{ENVELOPE_MERGE_BINARY, "--media", "com10", "--preview", "out.pdf", "book.txt"};
  std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
  if (printed) env.push_back("LPT1=pdf:" + (folder / "out.pdf").string() + "?media=com10");
  const DetachedResult run = RunDetachedIn(folder, args, env);
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.err;
  return run.err;
}

TEST(MergeWarnings, NameTheRecordAndASettingsFileThatFits) {
  for (const bool printed : {false, true}) {
    SCOPED_TRACE(printed ? "printed to pdf:" : "--preview");
    TempDir dir;
    dir.Write("ENV.DAT", "COURIER\r\n6\r\n30\r\n");  // a wider margin than examples/com10/courier's
    dir.Write("book.txt", kBook);
    const std::string err = PreviewIn(dir.Path(), printed);
    EXPECT_NE(err.find("envelope-merge: book.txt:4: record 2 (Bo Long) line "), std::string::npos) << err;
    EXPECT_NE(err.find(" is clipped at the right edge after "), std::string::npos) << err;
    EXPECT_EQ(err.find("envelope 2"), std::string::npos) << err;
    EXPECT_NE(err.find("envelope-merge: settings that fit com10 with Courier: examples/com10/courier/ENV.DAT\n"),
              std::string::npos)
        << err;
  }
}

// Run in a copy of examples/com10 with its own settings: the line still does not fit, and the
// file in use is not offered as the cure.
TEST(MergeWarnings, NeverHintAtTheSettingsFileInUse) {
  TempDir dir;
  const fs::path folder = dir / "examples/com10";
  fs::create_directories(folder);
  fs::copy_file(kExamples / "com10/ENV.DAT", folder / "ENV.DAT");
  TempDir book;
  fs::copy_file(book.Write("book.txt", kBook), folder / "book.txt");
  for (const bool printed : {false, true}) {
    SCOPED_TRACE(printed ? "printed to pdf:" : "--preview");
    const std::string err = PreviewIn(folder, printed);
    EXPECT_NE(err.find("envelope-merge: book.txt:4: record 2 (Bo Long) line "), std::string::npos) << err;
    EXPECT_EQ(err.find("examples/com10/ENV.DAT"), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace envelope::test
