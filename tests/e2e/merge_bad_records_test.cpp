// envelope-merge with records that cannot be printed: every line wrong with a record is named
// with the option that helps, --only checks only the records it selects, and --skip-bad prints
// the good ones and lists the others at the end with status 1. --format reads a file as told.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "detached_run.hpp"
#include "e2e.hpp"

namespace envelope::test {
namespace {

// Record 2 has two bad lines: a byte that is not UTF-8 and a control character.
constexpr const char* kBook =
    "Ann Good\n1 Main St\n\n"
    "Bo Caf\xE9\nStreet \x1b" "E\n\n"
    "Cy Good\n3 Main St\n";

struct RecordsCase {
  const char* name;
  std::vector<std::string> args;  // before the file
  const char* file;
  int status;
  std::string out;                // all of standard output
  std::vector<std::string> err;   // parts of standard error, in order
};

class MergeBadRecords : public ::testing::TestWithParam<RecordsCase> {};

TEST_P(MergeBadRecords, AreNamedAndSkippedAsAsked) {
  const RecordsCase& c = GetParam();
  TempDir dir;
  dir.Write("book.txt", kBook);
  dir.Write("book.csv", "Name,Street,City\nDee Row,4 Side St,Town\n");
  dir.Write("list.txt", "Name,Street\nEd Lane,5 Side St\n");  // one comma a line: a paragraph by its content
  std::vector<std::string> argv = {ENVELOPE_MERGE_BINARY};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  argv.push_back(c.file);
  const DetachedResult run = RunDetachedIn(dir.Path(), argv, {"PATH=/usr/bin:/bin"});
  ASSERT_TRUE(WIFEXITED(run.status)) << run.err;
  EXPECT_EQ(WEXITSTATUS(run.status), c.status) << run.err;
  EXPECT_EQ(run.out, c.out);
  std::size_t at = 0;
  for (const std::string& part : c.err) {
    const std::size_t found = run.err.find(part, at);
    EXPECT_NE(found, std::string::npos) << "\"" << part << "\" (in order) in:\n" << run.err;
    if (found != std::string::npos) at = found + part.size();
  }
}

const std::string kRecordTwo =
    "book.txt:4: record 2 (Bo Caf?): line 1: a byte 0xE9 that is not UTF-8; line 2: a control character (0x1B) "
    "(--encoding NAME reads the file in its encoding)";
const std::string kFirstAndThird = "book.txt:1: record 1\n  Ann Good\n  1 Main St\nbook.txt:7: record 3\n  Cy Good\n  3 Main St\n";

INSTANTIATE_TEST_SUITE_P(
    Merge, MergeBadRecords,
    ::testing::Values(
        RecordsCase{"EveryBadLineNamed", {"--dry-run"}, "book.txt", 1, "", {kRecordTwo, "1 error; nothing printed"}},
        RecordsCase{"OnlyChecksTheRecordsItSelects", {"--dry-run", "--only", "1,3"}, "book.txt", 0, kFirstAndThird,
                    {"2 envelopes listed"}},
        RecordsCase{"OnlyOfTheBadRecordFails", {"--dry-run", "--only", "2"}, "book.txt", 1, "", {kRecordTwo}},
        RecordsCase{"SkipBadPrintsTheGoodAndListsTheOthersAtTheEnd", {"--dry-run", "--skip-bad"}, "book.txt", 1,
                    kFirstAndThird, {"2 envelopes listed", "1 record not printed (--skip-bad):", kRecordTwo}},
        RecordsCase{"FormatTextReadsACsvAsParagraphs", {"--dry-run", "--format", "text"}, "book.csv", 0,
                    "book.csv:1: record 1\n  Name,Street,City\n  Dee Row,4 Side St,Town\n", {"1 envelope listed"}},
        RecordsCase{"ByItsContentATxtOfOneCommaALineIsAParagraph", {"--dry-run"}, "list.txt", 0,
                    "list.txt:1: record 1\n  Name,Street\n  Ed Lane,5 Side St\n", {"1 envelope listed"}},
        RecordsCase{"FormatCsvReadsItAsColumns", {"--dry-run", "--format", "csv"}, "list.txt", 0,
                    "list.txt:2: record 1\n  Ed Lane\n  5 Side St\n", {"1 envelope listed"}},
        RecordsCase{"UnknownFormat", {"--format", "xls"}, "book.csv", 2, "", {"--format takes csv, vcard or text"}},
        RecordsCase{"InputLimitIsASize", {"--input-limit", "lots"}, "book.csv", 2, "",
                    {"--input-limit takes a size such as 512M or 2G"}},
        RecordsCase{"UnknownHomeCountry", {"--home-country", "Narnia"}, "book.csv", 2, "",
                    {"--home-country takes a country code"}},
        RecordsCase{"FullQueueWaitIsSeconds", {"--full-queue-wait", "1m"}, "book.csv", 2, "",
                    {"--full-queue-wait takes a number of seconds, not '1m'"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace envelope::test
