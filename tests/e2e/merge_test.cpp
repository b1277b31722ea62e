// envelope-merge end to end: the jobs at a capture file and a network printer, envelope by
// envelope, the journal across a failing run and its rerun, a file with bad records, the
// pause prompt, the progress line and Ctrl-C on a pseudo-terminal.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "e2e.hpp"
#include "merge_steps.hpp"
#include "network_printer.hpp"
#include "pdf_words.hpp"

namespace envelope::test {
namespace {

using namespace std::chrono_literals;

const std::filesystem::path kFixtures = std::filesystem::path(ENVELOPE_SOURCE_DIR) / "tests/fixtures/merge";

struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  const char* out;  // the start of standard output
  const char* err;  // part of standard error
};

class MergeUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(MergeUsage, StatusAndOutput) {
  TempDir dir;
  dir.Write("ENV.DAT", kFixedSettings);
  const MergeRun run = RunMerge(dir, GetParam().args);
  EXPECT_EQ(run.end, Exited(GetParam().status)) << run.err;
  EXPECT_EQ(run.out.substr(0, std::string(GetParam().out).size()), GetParam().out);
  EXPECT_NE(run.err.find(GetParam().err), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Merge, MergeUsage,
    ::testing::Values(UsageCase{"Help", {"--help"}, 0, "Usage: envelope-merge [options] FILE...\n", ""},
                      UsageCase{"Version", {"--version"}, 0, "envelope-merge ", ""},
                      UsageCase{"NoFile", {}, 2, "", "envelope-merge: no FILE given\nUsage: envelope-merge"},
                      UsageCase{"UnknownOption", {"--colour", "a.csv"}, 2, "", "unknown option --colour"},
                      UsageCase{"SixTemplates", {"--line", "a", "--line", "b", "--line", "c", "--line", "d", "--line", "e", "--line", "f", "x"}, 2, "", "at most 5 times"},
                      UsageCase{"BadOnly", {"--only", "9-3", "x"}, 2, "", "--only takes"},
                      UsageCase{"MissingFile", {"nothing.csv"}, 1, "", "nothing.csv: No such file or directory"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Merge, HelpEndsPointingToTheManual) {
  TempDir dir;
  const MergeRun run = RunMerge(dir, {"--help"});
  EXPECT_EQ(run.out.substr(run.out.size() - 23), "See envelope-merge(1).\n");
}

TEST(Merge, BytesAtAFileAreTheInteractiveProgramsForTheSameAddresses) {
  TempDir dir;
  dir.Write("ENV.DAT", std::string(kStandardSettings));
  std::filesystem::copy_file(kFixtures / "paragraphs.txt", dir / "paragraphs.txt");
  const MergeRun run = RunMerge(dir, {"paragraphs.txt"}, "file:" + (dir / "merge.prn").string());
  ASSERT_EQ(run.end, Exited(0)) << run.err;
  EXPECT_EQ(run.err, "envelope-merge: 3 envelopes printed to file:" + (dir / "merge.prn").string() + "\n");

  // The same three addresses typed into the interactive program (code page 437 keys).
  dir.Write("keys.txt",
            "Order Desk\rBox 42\r7 Main Street\rRivertown\rNorth Region\rYY"
            "Mrs. Anna M\x81ller\rLindenstra\xE1" "e 5\r80331 M\x81nchen\rGermany\r\rYY"
            "Se\xA4or I\xA4" "aki Pe\xA4" "a\rCalle \xA5u 9\rBilbao\r\r\rYN");
  DetachedOptions keys;
  keys.workingDirectory = dir.Path();
  keys.environment = {{"LPT1", "file:" + (dir / "keys.prn").string()}};
  keys.stdinFile = dir / "keys.txt";
  ASSERT_EQ(RunDetached(keys).end, Exited(0));
  const std::string typed = ReadFile(dir / "keys.prn");
  ASSERT_FALSE(typed.empty());
  EXPECT_EQ(ReadFile(dir / "merge.prn"), typed);
}

TEST(Merge, APrinterFailingAtTheThirdEnvelopeThenARerunPrintsThreeToTenOnce) {
  TempDir dir;
  dir.Write("ENV.DAT", kFixedSettings);
  dir.Write("ten.txt", TenAddresses());
  int port = 0;  // the rerun's printer is the same printer
  {
    NetworkPrinter printer(3);
    port = printer.Port();
    const MergeRun run = RunMerge(dir, {"ten.txt"}, printer.Uri());
    EXPECT_EQ(run.end, Exited(1));
    EXPECT_NE(run.err.find("envelope 3 of 10"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Device I/O error"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("2 envelopes printed to " + printer.Uri() + "; 8 not printed"), std::string::npos) << run.err;
    EXPECT_EQ(printer.Jobs(), (std::vector<std::string>{TenthJob(1), TenthJob(2)}));
    EXPECT_EQ(printer.Connections(), 3);
  }
  NetworkPrinter printer(NetworkPrinterFaults{0, 0, Duration{0}, port});
  const MergeRun rerun = RunMerge(dir, {"ten.txt"}, printer.Uri());
  EXPECT_EQ(rerun.end, Exited(0)) << rerun.err;
  EXPECT_NE(rerun.err.find("8 envelopes printed to " + printer.Uri() + ", 2 printed before"), std::string::npos)
      << rerun.err;
  std::vector<std::string> expected;
  for (int k = 3; k <= 10; ++k) expected.push_back(TenthJob(k));
  EXPECT_EQ(printer.Jobs(), expected);

  // Once all are printed, a third run prints none; --restart prints them all again.
  const MergeRun third = RunMerge(dir, {"ten.txt"}, printer.Uri());
  EXPECT_EQ(third.end, Exited(0));
  EXPECT_EQ(printer.Jobs().size(), 8u);
  const MergeRun again = RunMerge(dir, {"--restart", "--only", "4-5", "ten.txt"}, printer.Uri());
  EXPECT_EQ(again.end, Exited(0)) << again.err;
  ASSERT_EQ(printer.Jobs().size(), 10u);
  EXPECT_EQ(printer.Jobs()[8], TenthJob(4));
  EXPECT_EQ(printer.Jobs()[9], TenthJob(5));
}

TEST(Merge, AFileWithTwoBadRecordsPrintsNothingAndNamesBoth) {
  TempDir dir;
  dir.Write("ENV.DAT", kFixedSettings);
  dir.Write("bad.csv",
            "Name,Street,City\n"
            "Good One,1 Road,Town\n"
            "Jan \xE6\x9D\xB1\xE4\xBA\xAC,2 Road,Town\n"
            "Good Two,3 Road,Town\n"
            "Long Street," + std::string(300, 'x') + ",Town\n");
  const MergeRun run = RunMerge(dir, {"bad.csv"}, "file:" + (dir / "job.prn").string());
  EXPECT_EQ(run.end, Exited(1));
  EXPECT_NE(run.err.find("bad.csv:3: record 2 (Jan \xE6\x9D\xB1\xE4\xBA\xAC): line 1: no '\xE6\x9D\xB1' (U+6771) in any symbol set"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("bad.csv:5: record 4 (Long Street): line 2: 300 characters, at most 255"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("2 errors; nothing printed"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "job.prn"));
}

TEST(Merge, PauseAsksOnTheTerminalBeforeEachEnvelope) {
  TempDir dir;
  dir.Write("ENV.DAT", kFixedSettings);
  dir.Write("ten.txt", TenAddresses());
  PtyOptions options;
  options.argv = {ENVELOPE_MERGE_BINARY, "--pause", "ten.txt"};
  options.workingDirectory = dir.Path();
  options.environment["LPT1"] = "file:" + (dir / "job.prn").string();
  PtySession session(options);
  ASSERT_TRUE(session.WaitForText(1, 1, "Envelope 1 of 10, Person 1: insert it and press Enter (s skips, q stops)"));
  session.Send("\r");
  ASSERT_TRUE(session.WaitForText(2, 1, "Envelope 2 of 10, Person 2: insert it"));
  session.Send("s\r");
  ASSERT_TRUE(session.WaitForText(3, 1, "Envelope 3 of 10, Person 3: insert it"));
  session.Send("\r");
  ASSERT_TRUE(session.WaitForText(4, 1, "Envelope 4 of 10, Person 4: insert it"));
  session.Send("q\r");
  EXPECT_EQ(session.WaitForExit(), Exited(1));
  EXPECT_EQ(ReadFile(dir / "job.prn"), TenthJob(1) + TenthJob(3));
}

TEST(Merge, ProgressLineAndCtrlCStopAfterTheCurrentEnvelope) {
  TempDir dir;
  dir.Write("ENV.DAT", kFixedSettings);
  dir.Write("ten.txt", TenAddresses());
  auto printer = std::make_unique<NetworkPrinter>(0, Duration{300});  // each envelope takes a while
  PtyOptions options;
  options.argv = {ENVELOPE_MERGE_BINARY, "ten.txt"};
  options.workingDirectory = dir.Path();
  options.environment["LPT1"] = printer->Uri();
  PtySession session(options);
  ASSERT_TRUE(session.WaitForText(1, 1, "envelope 2 of 10, Person 2"));
  session.Signal(SIGINT);
  EXPECT_EQ(session.WaitForExit(Duration{10000}), Exited(1));
  const auto jobs = printer->Jobs();
  const int port = printer->Port();
  printer.reset();
  ASSERT_GE(jobs.size(), 2u);
  ASSERT_LE(jobs.size(), 3u);  // the envelope under way when Ctrl-C came is completed
  for (std::size_t k = 0; k < jobs.size(); ++k) EXPECT_EQ(jobs[k], TenthJob(static_cast<int>(k) + 1));
  const std::string rows = session.Screen().TextAt(1, 1, 80) + session.Screen().TextAt(2, 1, 80);
  EXPECT_NE(rows.find("stopped: " + std::to_string(jobs.size()) + " envelopes printed"), std::string::npos) << rows;

  // The journal knows them: the rerun to the same printer prints the rest.
  NetworkPrinter rest(NetworkPrinterFaults{0, 0, Duration{0}, port});
  const MergeRun rerun = RunMerge(dir, {"ten.txt"}, rest.Uri());
  EXPECT_EQ(rerun.end, Exited(0)) << rerun.err;
  EXPECT_EQ(rest.Jobs().size(), 10 - jobs.size());
  EXPECT_EQ(rest.Jobs().front(), TenthJob(static_cast<int>(jobs.size()) + 1));
}

TEST(Merge, PreviewDrawsOnePagePerEnvelope) {
  TempDir dir;
  dir.Write("ENV.DAT", std::string(kStandardSettings));
  std::filesystem::copy_file(kFixtures / "google.csv", dir / "google.csv");
  const MergeRun run = RunMerge(dir, {"--preview", "batch.pdf", "google.csv"});
  EXPECT_EQ(run.end, Exited(0)) << run.err;
  const std::string pdf = ReadFile(dir / "batch.pdf");
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  EXPECT_NE(pdf.find("/Count 3"), std::string::npos);
}

}  // namespace
}  // namespace envelope::test

namespace envelope::test {
namespace {

// The standard settings on a Com-10 envelope put each address's fifth line on a second page:
// the warnings name the file, line and record and the settings file that fits, and the file is
// drawn.
TEST(Merge, PreviewWarnsOfAnAddressRunningOntoASecondEnvelope) {
  TempDir dir;
  dir.Write("ENV.DAT", std::string(kStandardSettings));
  dir.Write("five.txt", "One\nTwo\nThree\nFour\nFive\n");
  const MergeRun run = RunMerge(dir, {"--media", "com10", "--preview", "batch.pdf", "five.txt"});
  EXPECT_EQ(run.end, Exited(0)) << run.err;
  EXPECT_NE(run.err.find("envelope-merge: five.txt:1: record 1 (One) runs onto a second page of com10 (line 5)\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("examples/com10/ENV.DAT"), std::string::npos) << run.err;
  EXPECT_EQ(ReadFile(dir / "batch.pdf").substr(0, 5), "%PDF-");
}

// A batch that cannot be drawn leaves the earlier file as it was.
TEST(Merge, PreviewOfNothingKeepsTheEarlierFile) {
  TempDir dir;
  dir.Write("ENV.DAT", std::string(kStandardSettings));
  dir.Write("batch.pdf", "earlier");
  dir.Write("one.txt", "One\n");
  const MergeRun run = RunMerge(dir, {"--only", "2", "--preview", "batch.pdf", "one.txt"});
  EXPECT_NE(run.end, Exited(0)) << run.err;
  EXPECT_EQ(ReadFile(dir / "batch.pdf"), "earlier");
}

}  // namespace
}  // namespace envelope::test

namespace envelope::test {
namespace {

// Names beyond code page 437: each line in the symbol set that holds it, selected around it,
// and the preview drawing what the printer prints from those bytes.
struct NamedLine {
  const char* utf8;
  std::string printed;  // the line as the job sends it, its line end included
};

const NamedLine kNames[] = {
    {"Anton\xC3\xADn Dvo\xC5\x99\xC3\xA1k", "\x1B(2NAnton\xEDn Dvo\xF8\xE1k\x1B(10U\r\n"},
    {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "\x1B(2N\xA3\xF3" "d\xBC\x1B(10U\r\n"},
    {"\xC4\xB0stanbul", "\x1B(5N\xDDstanbul\x1B(10U\r\n"},
    {"\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1", "\x1B(12N\xC1\xE8\xDE\xED\xE1\x1B(10U\r\n"},
    {"\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", "\x1B(10N\xBC\xDE\xE1\xDA\xD2\xD0\x1B(10U\r\n"},
    {"Mary O\xE2\x80\x99" "Brien", "\x1B(19UMary O\x92" "Brien\x1B(10U\r\n"},  // an iPhone's apostrophe
    {"M\xC3\xBCller", "M\x81ller\r\n"},  // code page 437 holds it: PC-8, as typed
};

std::string NamesAsParagraphs() {
  std::string text;
  for (const NamedLine& n : kNames) text += std::string(n.utf8) + "\nMain Street 1\n\n";
  return text;
}

TEST(MergeSymbolSets, EachLineGoesOutInTheSetThatHoldsIt) {
  TempDir dir;
  dir.Write("ENV.DAT", kFixedSettings);
  dir.Write("names.txt", NamesAsParagraphs());
  const MergeRun run = RunMerge(dir, {"names.txt"}, "file:" + (dir / "job.prn").string());
  ASSERT_EQ(run.end, Exited(0)) << run.err;
  std::string expected;
  for (const NamedLine& n : kNames) {
    const std::string head = "\x1b(s0P\r\n\x1b(s3T\r\n\x1b&l1O\r\n\x1b&a 10 L\r\n";
    expected += head + n.printed + "Main Street 1\r\n\r\n\r\n\r\n\x1b&l0H\r\n\x1b" "E\r\n";
  }
  EXPECT_EQ(ReadFile(dir / "job.prn"), expected);
}

TEST(MergeSymbolSets, ThePreviewShowsTheNamesAsWritten) {
  ASSERT_TRUE(test::pdf_words::PdftotextInstalled()) << test::pdf_words::kPdftotextMissing;
  TempDir dir;
  dir.Write("ENV.DAT", std::string(kStandardSettings));
  dir.Write("names.txt", NamesAsParagraphs());
  const MergeRun run = RunMerge(dir, {"--preview", "names.pdf", "names.txt"});
  ASSERT_EQ(run.end, Exited(0)) << run.err;
  const test::pdf_words::Document doc = test::pdf_words::ReadWords((dir / "names.pdf").string());
  ASSERT_EQ(doc.pages.size(), std::size(kNames));
  for (std::size_t k = 0; k < std::size(kNames); ++k) {
    std::string utf8 = kNames[k].utf8;
    const std::string last = utf8.substr(utf8.rfind(' ') + 1);  // one word of each name
    EXPECT_NE(doc.Find(last, static_cast<int>(k + 1)), nullptr) << "page " << k + 1 << " lacks " << last;
  }
}

TEST(MergeSymbolSets, ACharacterNoSetHoldsIsAnErrorNamingItAndTheRecord) {
  TempDir dir;
  dir.Write("ENV.DAT", kFixedSettings);
  dir.Write("names.txt", "Good One\n\n\xE5\x8C\x97\xE4\xBA\xAC Office\nMain Street\n");
  for (const bool transliterate : {false, true}) {
    std::vector<std::string> args = {"names.txt"};
    if (transliterate) args.insert(args.begin(), "--transliterate");
    const MergeRun run = RunMerge(dir, args, "file:" + (dir / "job.prn").string());
    EXPECT_EQ(run.end, Exited(1));
    EXPECT_NE(run.err.find("names.txt:3: record 2 (\xE5\x8C\x97\xE4\xBA\xAC Office): line 1: no '\xE5\x8C\x97' (U+5317) in any "
                           "symbol set the printer holds"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "job.prn")) << "nothing printed, no question mark";
  }
}

// A printer that holds fewer sets is told so; a line none of them holds is an error.
TEST(MergeSymbolSets, TheSettingNamesThePrintersSets) {
  TempDir dir;
  dir.Write("ENV.DAT", kFixedSettings);
  dir.Write("names.txt", "\xC5\x81\xC3\xB3" "d\xC5\xBA\n");
  const MergeRun pc852 = RunMerge(dir, {"--symbol-sets", "17U,5N", "names.txt"}, "file:" + (dir / "job.prn").string());
  ASSERT_EQ(pc852.end, Exited(0)) << pc852.err;
  EXPECT_NE(ReadFile(dir / "job.prn").find("\x1B(17U\x9D\xA2" "d\xAB\x1B(10U\r\n"), std::string::npos);
  const MergeRun none = RunMerge(dir, {"--symbol-sets", "", "--dry-run", "names.txt"});
  EXPECT_EQ(none.end, Exited(1));
  EXPECT_NE(none.err.find("no '\xC5\x81' (U+0141) in any symbol set the printer holds"), std::string::npos) << none.err;
  const MergeRun unknown = RunMerge(dir, {"--symbol-sets", "2N,99X", "names.txt"});
  EXPECT_EQ(unknown.end, Exited(2));
  EXPECT_NE(unknown.err.find("--symbol-sets: no symbol set '99X'"), std::string::npos) << unknown.err;
}

// The sender's address in the upper left of every envelope paper, with the settings of
// examples/ for it: on the envelope's page, above and left of the address, nothing clipped.
struct PaperCase {
  const char* settings;  // under examples/
  const char* media;
};

class MergeSender : public ::testing::TestWithParam<PaperCase> {};

TEST_P(MergeSender, StandsInTheUpperLeftOfTheEnvelope) {
  ASSERT_TRUE(test::pdf_words::PdftotextInstalled()) << test::pdf_words::kPdftotextMissing;
  TempDir dir;
  std::filesystem::copy_file(std::filesystem::path(ENVELOPE_SOURCE_DIR) / "examples" / GetParam().settings, dir / "ENV.DAT");
  dir.Write("from.txt", "\nSenderA Nowak\nSenderB D\xC5\x82uga 5\nSenderC 00-001\nSenderD Warszawa\nSenderE Poland\n\n");
  dir.Write("to.txt", "AddressA Person\nAddressB Street\nAddressC Town\nAddressD Region\nAddressE Country\n");
  const MergeRun run = RunMerge(dir, {"--from", "from.txt", "--media", GetParam().media, "--preview", "out.pdf", "to.txt"});
  ASSERT_EQ(run.end, Exited(0)) << run.err;
  EXPECT_EQ(run.err.find("clipped"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("second page"), std::string::npos) << run.err;
  const test::pdf_words::Document doc = test::pdf_words::ReadWords((dir / "out.pdf").string());
  ASSERT_EQ(doc.pages.size(), 1u);
  const test::pdf_words::Word* address = doc.Find("AddressA", 1);
  ASSERT_NE(address, nullptr);
  EXPECT_NE(doc.Find("D\xC5\x82uga", 1), nullptr);
  double previous = 0;
  for (const char* word : {"SenderA", "SenderB", "SenderC", "SenderD", "SenderE"}) {
    const test::pdf_words::Word* w = doc.Find(word, 1);
    ASSERT_NE(w, nullptr) << word;
    EXPECT_GT(w->xMin, 18.0) << word << ": at least 1/4 in from the left edge";
    EXPECT_LT(w->xMin, 45.0) << word;
    EXPECT_GT(w->yMin, 18.0) << word << ": below the top edge";
    EXPECT_GT(w->yMin, previous) << word << ": lines in order";
    EXPECT_LT(w->yMax, address->yMin) << word << ": above the address";
    EXPECT_LT(w->xMin, address->xMin) << word << ": left of the address";
    previous = w->yMin;
  }
}

INSTANTIATE_TEST_SUITE_P(Merge, MergeSender,
                         ::testing::Values(PaperCase{"com10/ENV.DAT", "com10"}, PaperCase{"com10/courier/ENV.DAT", "com10"},
                                           PaperCase{"monarch/ENV.DAT", "monarch"},
                                           PaperCase{"monarch/courier/ENV.DAT", "monarch"}, PaperCase{"dl/ENV.DAT", "dl"},
                                           PaperCase{"dl/courier/ENV.DAT", "dl"}, PaperCase{"c5/ENV.DAT", "c5"},
                                           PaperCase{"c5/courier/ENV.DAT", "c5"}),
                         [](const auto& info) {
                           std::string name = std::string(info.param.settings);
                           name = name.substr(0, name.rfind('/'));
                           for (char& c : name) {
                             if (c == '/') c = '_';
                           }
                           return name;
                         });

TEST(MergeSender, WithoutItTheJobIsAsTypedAndABadFileIsAnError) {
  TempDir dir;
  dir.Write("ENV.DAT", kFixedSettings);
  dir.Write("to.txt", "Person 1\nStreet 1\n");
  dir.Write("six.txt", "1\n2\n3\n4\n5\n6\n");
  dir.Write("two.txt", "Sender\n\nSecond\n");
  const MergeRun six = RunMerge(dir, {"--from", "six.txt", "to.txt"}, "file:" + (dir / "job.prn").string());
  EXPECT_EQ(six.end, Exited(1));
  EXPECT_NE(six.err.find("six.txt:1: the sender's address: 6 lines, at most 5"), std::string::npos) << six.err;
  const MergeRun two = RunMerge(dir, {"--from", "two.txt", "to.txt"}, "file:" + (dir / "job.prn").string());
  EXPECT_EQ(two.end, Exited(1));
  EXPECT_NE(two.err.find("two.txt:3: the sender's address: a second paragraph"), std::string::npos) << two.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "job.prn"));
  dir.Write("from.txt", "Jan Nowak\nul. D\xC5\x82uga 5\n");
  const MergeRun listed = RunMerge(dir, {"--from", "from.txt", "--dry-run", "to.txt"});
  EXPECT_EQ(listed.out, "from.txt: the sender's address\n  Jan Nowak\n  ul. D\xC5\x82uga 5\nto.txt:1: record 1\n  Person 1\n  Street 1\n");
  const MergeRun plain = RunMerge(dir, {"to.txt"}, "file:" + (dir / "job.prn").string());
  ASSERT_EQ(plain.end, Exited(0)) << plain.err;
  EXPECT_EQ(ReadFile(dir / "job.prn"), FixedJob({"Person 1", "Street 1"}));
}

}  // namespace
}  // namespace envelope::test
