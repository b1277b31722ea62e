// The program printing to the virtual printer LPT1=pdf:PATH, read back with pdftotext.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "detached_run.hpp"
#include "e2e.hpp"
#include "pdf_words.hpp"
#include "pty_session.hpp"

namespace envelope::test {
namespace {

namespace fs = std::filesystem;

TEST(PdfPrinterRun, TwoEnvelopesOfARunInOnePdfWhereTheLaserJetPutsThem) {
  ASSERT_TRUE(test::pdf_words::PdftotextInstalled()) << test::pdf_words::kPdftotextMissing;
  TempDir dir;
  dir.Write("ENV.DAT", std::string(kStandardSettings));
  // Keys are code page 437 bytes: 82h é, 81h ü, CDh ═, 9Bh ¢.
  const std::string keys = "Order Desk\rBox 42\r7 Main Street\rRivertown\rNorth Region\ryy"
                           "Caf\x82 M\x81ller\r\xcd\xcd\xcd\r5\x9b Stamp\rSecond\rEnvelope\ryn";
  const DetachedResult run = RunDetachedIn(dir.Path(), {ENVELOPE_BINARY},
                                           {"LPT1=pdf:" + (dir / "run.pdf").string(), "TERM=xterm"}, keys);
  ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
  EXPECT_EQ(WEXITSTATUS(run.status), 0);
  const test::pdf_words::Document doc = test::pdf_words::ReadWords((dir / "run.pdf").string());
  ASSERT_EQ(doc.pages.size(), 2u);
  EXPECT_NEAR(doc.pages[0].width, 792, 0.01);
  EXPECT_NEAR(doc.pages[0].height, 612, 0.01);
  // CG Times, margin column 40 of 0.05 in, 0.2 in from the paper's edge: 2.2 in = 158.4 pt. The
  // first line on line 15, 2.958 in = 213 pt down; then one line (12 pt) each.
  struct Expected {
    int page;
    const char* word;
    int line;  // 0..4
  };
  for (const Expected& e : {Expected{1, "Order", 0}, Expected{1, "Box", 1}, Expected{1, "7", 2}, Expected{1, "Rivertown", 3},
                            Expected{1, "North", 4}, Expected{2, "Café", 0}, Expected{2, "═══", 1}, Expected{2, "5¢", 2},
                            Expected{2, "Second", 3}, Expected{2, "Envelope", 4}}) {
    SCOPED_TRACE(e.word);
    const test::pdf_words::Word* word = doc.Find(e.word, e.page);
    ASSERT_NE(word, nullptr) << "not on page " << e.page;
    const double baseline = 213.0 + 12.0 * e.line;
    EXPECT_NEAR(word->xMin, 158.4, 0.1);
    EXPECT_LT(word->yMin, baseline);
    EXPECT_GT(word->yMax, baseline);
    EXPECT_LT(word->yMax - word->yMin, 12.5);
  }
  EXPECT_NE(doc.Find("Müller", 2), nullptr);
  EXPECT_EQ(doc.Find("Café", 1), nullptr);
}

// Someone typing at the terminal finds the file complete after each envelope, while the program
// waits at the question; a write that fails there ends on the failure screen.
TEST(PdfPrinterRun, TheFileIsCompleteWhileTheProgramWaitsForTheNextKey) {
  ASSERT_TRUE(test::pdf_words::PdftotextInstalled()) << test::pdf_words::kPdftotextMissing;
  TempDir dir;
  dir.Write("ENV.DAT", std::string(kStandardSettings));
  const fs::path pdf = dir / "run.pdf";
  PtyOptions options;
  options.workingDirectory = dir.Path();
  options.environment["LPT1"] = "pdf:" + pdf.string();
  PtySession session(options);
  std::size_t pages = 0;
  for (const char* name : {"First", "Second"}) {
    ASSERT_TRUE(session.WaitForText(12, 24, "#1 -----> "));
    session.Send(std::string(name) + "\rB\rC\rD\rE\r");
    ASSERT_TRUE(session.WaitForText(18, 5, "OK to Print Y/N"));
    session.Send("y");
    ASSERT_TRUE(session.WaitForText(12, 29, " Another Envelope Y/N "));
    ++pages;
    ASSERT_TRUE(session.WaitUntil([&] { return fs::exists(pdf) && test::pdf_words::ReadWords(pdf.string()).pages.size() == pages; }));
    EXPECT_NE(test::pdf_words::ReadWords(pdf.string()).Find(name, static_cast<int>(pages)), nullptr) << name;
    session.Send(name == std::string("First") ? "y" : "n");
  }
  EXPECT_EQ(session.WaitForExit(), Exited(0));
  EXPECT_EQ(test::pdf_words::ReadWords(pdf.string()).pages.size(), 2u);

  TempDir small;
  small.Write("ENV.DAT", std::string(kStandardSettings));
  PtyOptions limited = options;
  limited.workingDirectory = small.Path();
  limited.environment["LPT1"] = "pdf:" + (small / "run.pdf").string();
  limited.fileSizeLimit = 512;
  limited.stderrFile = small / "stderr.txt";
  PtySession failing(limited);
  ASSERT_TRUE(failing.WaitForText(12, 24, "#1 -----> "));
  failing.Send("A\rB\rC\rD\rE\ry");
  EXPECT_EQ(failing.WaitForExit(), Exited(1));
  EXPECT_EQ(ReadFile(small / "stderr.txt"),
            "envelope: printer pdf:" + (small / "run.pdf").string() + ": Device I/O error: File too large\n");
  EXPECT_FALSE(fs::exists(small / "run.pdf"));
}

// kill -9 at any moment of a long scripted run, the end where the file is written included:
// the earlier PDF or the complete new one, and nothing else in the folder.
TEST(PdfPrinterRun, AKilledRunLeavesTheOldFileOrTheNewAndNothingBeside) {
  TempDir dir;
  dir.Write("ENV.DAT", std::string(kStandardSettings));
  std::string keys;
  constexpr int kEnvelopes = 3000;
  for (int i = 1; i <= kEnvelopes; ++i) keys += "Envelope " + std::to_string(i) + "\rB\rC\rD\rE\ry" + (i < kEnvelopes ? "y" : "n");
  DetachedOptions options;
  options.workingDirectory = dir.Path();
  options.environment = {{"LPT1", "pdf:" + (dir / "run.pdf").string()}};
  options.stdinFile = dir.Write("keys", keys);
  const std::string old = "%PDF- an earlier run";
  const auto isComplete = [](const std::string& pdf) {
    return pdf.rfind("%PDF-", 0) == 0 && pdf.size() > 6 && pdf.compare(pdf.size() - 6, 6, "%%EOF\n") == 0;
  };

  options.timeout = Duration{30000};
  dir.Write("run.pdf", old);
  const DetachedEnd whole = RunDetached(options);
  ASSERT_EQ(whole.end, Exited(0));
  ASSERT_TRUE(isComplete(ReadFile(dir / "run.pdf")));
  int killed = 0;
  for (int eighth = 1; eighth <= 7; ++eighth) {
    SCOPED_TRACE(eighth);
    dir.Write("run.pdf", old);
    options.timeout = Duration{whole.took.count() * eighth / 8};
    const DetachedEnd end = RunDetached(options);
    if (end.end == kStillRunning) ++killed;
    const std::string pdf = ReadFile(dir / "run.pdf");
    EXPECT_TRUE(pdf == old || isComplete(pdf)) << pdf.size() << " bytes";
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir.Path())) files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"ENV.DAT", "keys", "run.pdf"}));
  }
  EXPECT_GT(killed, 0);
}

TEST(PdfPrinterRun, AnUnknownMediaEndsOnTheFailureScreenAtStartAndCreatesNothing) {
  TempDir dir;
  dir.Write("ENV.DAT", std::string(kStandardSettings));
  const DetachedResult run = RunDetachedIn(dir.Path(), {ENVELOPE_BINARY},
                                           {"LPT1=pdf:" + (dir / "run.pdf").string() + "?media=tabloid", "TERM=xterm"},
                                           "A\rB\rC\rD\rE\ry");
  ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
  EXPECT_NE(run.out.find("ENV.DAT not in current directory"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("HP Laser Jet"), std::string::npos) << "refused before the title screen";
  EXPECT_FALSE(std::filesystem::exists(dir / "run.pdf"));
}

// The spooling printers live in a module beside the program; without it they are unavailable,
// and every other printer works as before.
TEST(PdfPrinterRun, WithoutItsModuleThePrinterIsUnavailableAndOtherPrintersWork) {
  TempDir dir;
  dir.Write("ENV.DAT", std::string(kStandardSettings));
  const std::filesystem::path alone = dir / "bin" / "envelope";
  std::filesystem::create_directories(alone.parent_path());
  std::filesystem::copy_file(ENVELOPE_BINARY, alone);
  const std::string keys = "A\rB\rC\rD\rE\ryn";
  const DetachedResult pdf =
      RunDetachedIn(dir.Path(), {alone.string()}, {"LPT1=pdf:" + (dir / "run.pdf").string(), "TERM=xterm"}, keys);
  ASSERT_TRUE(WIFEXITED(pdf.status)) << pdf.status;
  EXPECT_EQ(WEXITSTATUS(pdf.status), 1);
  EXPECT_NE(pdf.out.find("ENV.DAT not in current directory"), std::string::npos) << pdf.out;
  EXPECT_EQ(pdf.out.find("HP Laser Jet"), std::string::npos) << "refused at start, before the title screen";
  EXPECT_EQ(pdf.err.rfind("envelope: printer pdf:" + (dir / "run.pdf").string() +
                              ": Device unavailable: envelope-spooling.so not found beside " + alone.string(),
                          0),
            0u)
      << pdf.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "run.pdf"));

  const DetachedResult file =
      RunDetachedIn(dir.Path(), {alone.string()}, {"LPT1=file:" + (dir / "run.prn").string(), "TERM=xterm"}, keys);
  ASSERT_TRUE(WIFEXITED(file.status)) << file.status;
  EXPECT_EQ(WEXITSTATUS(file.status), 0) << file.err;
  EXPECT_GT(std::filesystem::file_size(dir / "run.prn"), 0u);
}

}  // namespace
}  // namespace envelope::test
