// The journal of envelope-merge: its text read within bounds (damaged lines named, a torn last
// line ignored), and its file: what a run appended is there for the next, a second run on it
// refused, journals others could change or that are one of the inputs refused, one deleted
// during the run noticed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "merge/input/input_error.hpp"
#include "merge/run/journal.hpp"
#include "merge/run/journal_plan.hpp"
#include "merge/run/journal_text.hpp"

namespace envelope::merge {
namespace {

constexpr uid_t kOther = 4242;  // a second user of the test's own: no account needed
const EnvelopeKey kKey{0x0123456789abcdefULL, 1};
const std::string kHead = "envelope-merge journal 2\nbook /b.csv\nrun 1798876800 socket://p:9100 10\n";

class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "journal-test.XXXXXX").string();
    path_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
  }
  ~ScratchDir() { std::filesystem::remove_all(path_); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
    return (path_ / name).string();
  }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct TextCase {
  const char* name;
  std::string text;
  std::size_t damagedLine;  // 0: read
  const char* problem;      // part of it
  std::size_t tornLine;
  std::size_t entries;      // for socket://p:9100, when read
};

class JournalTextCases : public ::testing::TestWithParam<TextCase> {};

TEST_P(JournalTextCases, ReadWithinBounds) {
  const TextCase& c = GetParam();
  const JournalReading reading = ReadJournalText(c.text);
  EXPECT_EQ(reading.line, c.damagedLine);
  EXPECT_NE(reading.problem.find(c.problem), std::string::npos) << reading.problem;
  ASSERT_EQ(reading.state.has_value(), c.damagedLine == 0);
  if (!reading.state) return;
  EXPECT_EQ(reading.tornLine, c.tornLine);
  const auto found = reading.state->entries.find("socket://p:9100");
  EXPECT_EQ(found == reading.state->entries.end() ? 0 : found->second.size(), c.entries);
}

const std::string kDone = "done " + kKey.Text() + " 3\n";

INSTANTIATE_TEST_SUITE_P(
    Journal, JournalTextCases,
    ::testing::Values(
        TextCase{"Empty", "", 0, "", 0, 0},
        TextCase{"OneDone", kHead + kDone, 0, "", 0, 1},
        TextCase{"HugeRecordNumber", kHead + "done " + kKey.Text() + " 18446744073709551615\n", 4, "no record number", 0, 0},
        TextCase{"RecordAboveTheMost", kHead + "done " + kKey.Text() + " 400000000000000\n", 4, "no record number", 0, 0},
        TextCase{"LargeButFineRecord", kHead + "done " + kKey.Text() + " 400000000000\n", 0, "", 0, 1},
        TextCase{"RecordZero", kHead + "done " + kKey.Text() + " 0\n", 4, "no record number", 0, 0},
        TextCase{"HugeOccurrence", kHead + "done 0123456789abcdef.99999999999999999999 3\n", 4, "no envelope key", 0, 0},
        TextCase{"TornLastLineIgnored", kHead + kDone + "done " + kKey.Text(), 0, "", 5, 1},
        TextCase{"TornSevenIgnored", kHead + "7", 0, "", 4, 0},
        TextCase{"LaterLinesWin", kHead + kDone + "forget " + kKey.Text() + "\n", 0, "", 0, 0},
        TextCase{"RestartForgets", kHead + kDone + "restart\n", 0, "", 0, 0},
        TextCase{"EntryBeforeAnyRun", "envelope-merge journal 2\n" + kDone, 2, "before any run", 0, 0},
        TextCase{"EarlierJournal", "envelope-merge journal 0123456789abcdef\n2\n", 1, "earlier envelope-merge", 0, 0},
        TextCase{"NotAJournal", "Name,Street\nA,B\n", 1, "not an envelope-merge journal", 0, 0},
        TextCase{"UnknownLine", kHead + "printed 3\n", 4, "not a journal line", 0, 0},
        TextCase{"TooManyFields", kHead + "done " + kKey.Text() + " 3 4\n", 4, "wrong number of fields", 0, 0},
        TextCase{"EndAboveSelected", kHead + "end 11\n", 4, "not an end", 0, 0},
        TextCase{"BadPercent", kHead + "sent " + kKey.Text() + " 3 job%4\n", 4, "badly encoded", 0, 0},
        TextCase{"LongLine", kHead + "book " + std::string(70000, 'x') + "\n", 4, "longer than 65536", 0, 0},
        TextCase{"NulInKey", kHead + std::string("done 0123456789ab\0def.1 3\n", 26), 4, "no envelope key", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JournalText, LinesReadBackAsWritten) {
  const std::string text = JournalHeading() + BookLine({"/a b/c.csv", "-"}) + RunLine(1798876800, "cups:q?format=auto", 3) +
                           EntryLine(EntryState::Sent, kKey, 2, "envelope 7 %x") + EntryLine(EntryState::Uncertain, {7, 2}, 3, "k") +
                           EntryLine(EntryState::Failed, {8, 1}, 1) + EndLine(2);
  const JournalReading reading = ReadJournalText(text);
  ASSERT_TRUE(reading.state) << reading.line << ": " << reading.problem;
  EXPECT_EQ(reading.state->book, (std::vector<std::string>{"/a b/c.csv", "-"}));
  ASSERT_EQ(reading.state->runs.size(), 1u);
  EXPECT_EQ(reading.state->runs[0].left, std::uint64_t{2});
  const JournalEntry* sent = reading.state->Find("cups:q?format=auto", kKey);
  ASSERT_NE(sent, nullptr);
  EXPECT_EQ(sent->state, EntryState::Sent);
  EXPECT_EQ(sent->jobKey, "envelope 7 %x");
  EXPECT_EQ(sent->record, 2u);
  EXPECT_EQ(reading.state->Find("cups:q?format=auto", {7, 2})->state, EntryState::Uncertain);
  EXPECT_EQ(reading.state->Find("cups:q?format=auto", {8, 1})->state, EntryState::Failed);
  EXPECT_EQ(reading.state->Find("socket://p:9100", kKey), nullptr);  // another printer's run
}

// Lines stay within the reader's bounds whatever they name: a book of long names keeps those
// that fit, in order, and still reads back.
TEST(JournalText, ABookOfLongNamesStaysReadable) {
  const std::vector<std::string> names(100, std::string(300, '\xff'));  // 900 bytes each, encoded
  const std::string line = BookLine(names);
  EXPECT_LE(line.size(), kLongestJournalLine + 1);
  const JournalReading reading = ReadJournalText(JournalHeading() + line);
  ASSERT_TRUE(reading.state) << reading.problem;
  EXPECT_EQ(reading.state->book.size(), kLongestJournalLine / 901);
  EXPECT_EQ(reading.state->book.front(), names.front());
}

// What names a printer in the journal: another LPT1 is another printer, the same one written
// otherwise is the same; a file is written whole by every run.
TEST(JournalText, ThePrinterOfARun) {
  struct Case {
    const char* lpt1;
    const char* identity;
    bool wholeFile;
  };
  for (const Case& c : {Case{"socket://printer", "socket://printer:9100", false}, Case{"socket://printer:9100", "socket://printer:9100", false},
                        Case{"socket://[::1]:9101", "socket://[::1]:9101", false}, Case{"file:out.prn", "file:out.prn", true},
                        Case{"pdf:a.pdf?media=a4", "pdf:a.pdf?media=a4", true}, Case{"/dev/usb/lp1", "/dev/usb/lp1", false},
                        Case{"cups:office", "cups:office?format=auto", false},
                        Case{"ipp://printer.local/ipp/print?media=com10", "ipp://printer.local/ipp/print?media=com10", false}}) {
    const PrinterOfRun printer = PrinterOf(c.lpt1);
    EXPECT_EQ(printer.identity, c.identity) << c.lpt1;
    EXPECT_EQ(printer.wholeFile, c.wholeFile) << c.lpt1;
  }
  const std::string longName = "file:" + std::string(5000, 'x');
  EXPECT_LE(PrinterOf(longName.c_str()).identity.size(), kLongestPrinterName);
  EXPECT_NE(PrinterOf(longName.c_str()).identity, PrinterOf((longName + "y").c_str()).identity);
}

Journal RunJournal(const std::string& path, bool restart = false, const std::vector<FileIdentity>& inputs = {}) {
  return Journal(path, true, {"/b.csv"}, inputs, Journal::Use::Run, restart);
}

std::string Refusal(const std::function<void()>& open) {
  try {
    open();
  } catch (const InputError& e) {
    return e.what();
  }
  return "";
}

TEST(JournalFile, HoldsWhatARunAppendedAndCutsATornLine) {
  const ScratchDir dir;
  const std::string path = dir / "journal";
  {
    Journal journal = RunJournal(path);
    journal.Append(RunLine(1, "socket://p:9100", 2) + EntryLine(EntryState::Done, kKey, 1), Journal::Durability::Now);
  }
  { std::ofstream(path, std::ios::app) << "done " << kKey.Text(); }  // a run killed mid-line
  {
    const Journal again = RunJournal(path);
    EXPECT_EQ(again.TornLine(), 5u);
    ASSERT_NE(again.State().Find("socket://p:9100", kKey), nullptr);
  }
  EXPECT_EQ(Read(path).back(), '\n');  // the cut part is gone; the next line starts afresh
  EXPECT_EQ(RunJournal(path).TornLine(), 0u);
}

TEST(JournalFile, ADamagedJournalIsAnErrorNamingItsLineUnlessRestarted) {
  const ScratchDir dir;
  const std::string path = dir.Write("journal", kHead + "done " + kKey.Text() + " 18446744073709551615\n");
  EXPECT_EQ(Refusal([&] { RunJournal(path); }),
            "journal " + path + ": line 4: no record number: '18446744073709551615' (--restart begins it anew)");
  EXPECT_EQ(Refusal([&] { Journal(path, true, {}, {}, Journal::Use::Look, false); }).substr(0, path.size() + 16),
            "journal " + path + ": line 4");
  const Journal restarted = RunJournal(path, true);
  EXPECT_TRUE(restarted.State().runs.empty());
  EXPECT_EQ(Read(path), "envelope-merge journal 2\nbook /b.csv\n");
}

TEST(JournalFile, ASecondRunOnTheSameJournalIsRefusedAtStart) {
  const ScratchDir dir;
  const std::string path = dir / "journal";
  const Journal first = RunJournal(path);
  EXPECT_EQ(Refusal([&] { RunJournal(path); }),
            "journal " + path + ": another envelope-merge run is using it; let that run end, or give this one another --journal");
  EXPECT_EQ(Refusal([&] { Journal(path, true, {}, {}, Journal::Use::Look, false); }), "");  // a dry run only reads
}

TEST(JournalFile, OneOfTheInputsIsNoJournalThroughAnyLink) {
  const ScratchDir dir;
  const std::string book = dir.Write("book.csv", "Name\nA\n");
  const std::string hard = dir / "hard";
  ASSERT_EQ(::link(book.c_str(), hard.c_str()), 0);
  const std::string soft = dir / "soft";
  ASSERT_EQ(::symlink(book.c_str(), soft.c_str()), 0);
  const auto inputs = InputIdentities({soft});
  ASSERT_EQ(inputs.size(), 1u);
  for (const std::string& path : {book, hard}) {
    EXPECT_NE(Refusal([&] { RunJournal(path, true, inputs); }).find("is the input " + soft + ", not a journal"), std::string::npos) << path;
  }
  EXPECT_NE(Refusal([&] { RunJournal(soft, true, inputs); }).find("a symbolic link"), std::string::npos);
  EXPECT_EQ(Read(book), "Name\nA\n");
}

TEST(JournalFile, AJournalOrFolderOthersCouldChangeIsRefused) {
  const ScratchDir dir;
  const std::string theirs = dir.Write("theirs", kHead);
  ASSERT_EQ(::chown(theirs.c_str(), kOther, kOther), 0);
  ASSERT_EQ(::chmod(theirs.c_str(), 0600), 0);
  const std::string open = dir.Write("open", kHead);
  ASSERT_EQ(::chmod(open.c_str(), 0666), 0);
  // Another user's journal folder in a shared sticky folder, as a user of /tmp could make it.
  const std::string shared = dir / "shared";
  ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const std::string folder = shared + "/.envelope-merge";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(::chown(folder.c_str(), kOther, kOther), 0);
  const std::string loose = dir / "loose";
  ASSERT_EQ(::mkdir(loose.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(loose.c_str(), 0777), 0);

  struct Case {
    std::function<void()> open;
    std::string refusal;
  };
  const std::string defaultPath = Journal::DefaultPath(shared, {"/b.csv"}, Journal::Use::Run);
  for (const Case& c : {
           Case{[&] { RunJournal(theirs); }, "journal " + theirs + ": belongs to another user (4242): not used"},
           Case{[&] { RunJournal(open); }, "journal " + open + ": can be written by other users: not used"},
           Case{[&] { Journal(defaultPath, false, {}, {}, Journal::Use::Run, false); },
                "journal folder " + folder + " belongs to another user (4242): not used"},
           Case{[&] { Journal(defaultPath, false, {}, {}, Journal::Use::Look, false); },
                "journal folder " + folder + " belongs to another user (4242): not used"},
           Case{[&] { RunJournal(loose + "/journal"); }, "journal folder " + loose + " can be written by other users: not used"},
       }) {
    EXPECT_EQ(Refusal(c.open).substr(0, c.refusal.size()), c.refusal);
  }
  EXPECT_EQ(Read(theirs), kHead);
  EXPECT_FALSE(std::filesystem::exists(loose + "/journal"));
  // A sticky shared folder is fine for a journal of one's own.
  EXPECT_EQ(Refusal([&] { RunJournal(shared + "/mine"); }), "");
}

TEST(JournalFile, OneDeletedDuringTheRunIsNoticed) {
  const ScratchDir dir;
  const std::string path = dir / "journal";
  Journal journal = RunJournal(path);
  journal.Append(RunLine(1, "socket://p:9100", 2), Journal::Durability::Now);
  ASSERT_EQ(::unlink(path.c_str()), 0);
  EXPECT_NE(Refusal([&] { journal.Append(EntryLine(EntryState::Done, kKey, 1), Journal::Durability::Now); }).find("deleted during the run"),
            std::string::npos);
}

}  // namespace
}  // namespace envelope::merge
