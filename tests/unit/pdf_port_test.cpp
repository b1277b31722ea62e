// The virtual printer LPT1=pdf:PATH[?media=NAME]: the target's forms, when the file appears, what
// it holds after each envelope, and what a failure leaves behind.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "job/print_job.hpp"
#include "pdf_words.hpp"
#include "platform/printer/spooling/pdf_port.hpp"
#include "platform/printer/printer_port_factory.hpp"
#include "platform/printer/printer_target.hpp"
#include "services/failure.hpp"
#include "services/line_printer.hpp"
#include "temp_dir.hpp"

namespace envelope::platform {
namespace {

namespace fs = std::filesystem;

const EnvelopeSettings kStandard = {"PROPORTIONAL", 12.0f, 40.0f};

TEST(PdfTarget, Forms) {
  struct Case {
    const char* value;
    const char* path;
    std::optional<std::string> media;
  };
  const Case cases[] = {
      {"pdf:/tmp/envelopes.pdf", "/tmp/envelopes.pdf", std::nullopt},
      {"pdf:out.pdf?media=com10", "out.pdf", "com10"},
      {"pdf:out.pdf?media=%43%35", "out.pdf", "C5"},
      {"pdf:100%.pdf", "100%.pdf", std::nullopt},  // the path is taken as it is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const PrinterTarget target = ParsePrinterTarget(c.value);
    EXPECT_EQ(target.kind, PrinterTarget::Kind::Pdf);
    EXPECT_EQ(target.path, c.path);
    EXPECT_EQ(target.media, c.media);
  }
  EXPECT_EQ(ParsePrinterTarget("PDF:x.pdf").kind, PrinterTarget::Kind::Invalid) << "the scheme is lower case, as file:";
}

class PdfPrinter : public ::testing::Test {
 protected:

  std::string Path(const char* name) const { return (dir_ / name).string(); }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    return names;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // One envelope through the channel, as the program flow prints it, then the wait for the
  // next key; the failure kind or "".
  static std::string PrintOne(LinePrinter& printer, const AddressLines& lines, const EnvelopeSettings& settings = kStandard,
                              bool idle = true) {
    try {
      PrintEnvelope(printer, settings, lines);
      printer.EndJob();
      if (idle) printer.Idle();
    } catch (const Failure& f) {
      return KindText(f.Kind());
    }
    return "";
  }

  test::TempDir temp_;  // the test's own folder, removed with all in it at the end

  const fs::path dir_ = temp_.Path();
};

TEST_F(PdfPrinter, NothingIsCreatedBeforeTheEndOfTheFirstEnvelope) {
  const std::string value = "pdf:" + Path("run.pdf");
  auto port = MakePrinterPort(value.c_str());
  EXPECT_EQ(port->Describe(), "pdf:" + Path("run.pdf"));
  EXPECT_TRUE(Files().empty());
  ASSERT_EQ(port->Open(), PortStatus::Ok);
  for (const char c : std::string("\x1b&l1OBox 42\r\n")) ASSERT_EQ(port->WriteByte(static_cast<std::uint8_t>(c)), PortStatus::Ok);
  EXPECT_TRUE(Files().empty()) << "the probe for the folder leaves nothing, the bytes are read in memory";
  ASSERT_EQ(port->EndJob(), PortStatus::Ok);
  EXPECT_TRUE(Files().empty()) << "the pages are kept until the program waits for a key";
  ASSERT_EQ(port->Idle(), PortStatus::Ok);
  EXPECT_EQ(Files(), std::vector<std::string>{"run.pdf"});
  EXPECT_EQ(Read(Path("run.pdf")).substr(0, 5), "%PDF-");
}

TEST_F(PdfPrinter, AJobWithoutMarksWritesNoFile) {
  PdfPort port(Path("blank.pdf"), std::nullopt);
  LinePrinter printer(port);
  EXPECT_EQ(PrintOne(printer, {"", "", "", "", ""}), "");
  EXPECT_TRUE(Files().empty());
}

// Every way the first byte finds no printer, with the reason the diagnostic line shows.
TEST_F(PdfPrinter, UnavailableAtTheFirstByte) {
  ASSERT_EQ(::mkdir(Path("folder").c_str(), 0755), 0);
  struct Case {
    std::string value;
    std::string reason;
  };
  const Case cases[] = {
      {"pdf:" + Path("missing/out.pdf"), std::strerror(ENOENT)},
      {"pdf:" + Path("folder"), std::strerror(EISDIR)},
      {"pdf:" + Path("folder/"), std::strerror(EISDIR)},
      {"pdf:" + Path("out.pdf") + "?media=tabloid", "unknown media tabloid"},
      {"pdf:" + Path("out.pdf") + "?media=", "unknown media "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    auto port = MakePrinterPort(c.value.c_str());
    LinePrinter printer(*port);
    EXPECT_EQ(PrintOne(printer, {"A", "B", "C", "D", "E"}), KindText(FailureKind::DeviceUnavailable));
    EXPECT_EQ(port->Reason(), c.reason);
  }
  EXPECT_EQ(Files(), std::vector<std::string>{"folder"});
  EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
}

TEST_F(PdfPrinter, EachEnvelopeRewritesThePdfWithEveryPageSoFar) {
  ASSERT_TRUE(test::pdf_words::PdftotextInstalled()) << test::pdf_words::kPdftotextMissing;
  PdfPort port(Path("run.pdf"), std::nullopt);
  LinePrinter printer(port);
  ASSERT_EQ(PrintOne(printer, {"Order Desk", "Box 42", "7 Main Street", "Rivertown", "North Region"}), "");
  const test::pdf_words::Document first = test::pdf_words::ReadWords(Path("run.pdf"));
  ASSERT_EQ(first.pages.size(), 1u);
  ASSERT_EQ(PrintOne(printer, {"Caf\x82 M\x81ller", "\xcd\xcd\xcd", "5\x9b", "Second", "Envelope"}), "");
  printer.PrinterClose();
  const test::pdf_words::Document both = test::pdf_words::ReadWords(Path("run.pdf"));
  ASSERT_EQ(both.pages.size(), 2u);
  for (const char* word : {"Order", "Desk", "Box", "42", "Region"}) {
    EXPECT_NE(both.Find(word, 1), nullptr) << word;
    EXPECT_EQ(both.Find(word, 2), nullptr) << word;
  }
  for (const char* word : {"Café", "Müller", "═══", "5¢", "Envelope"}) EXPECT_NE(both.Find(word, 2), nullptr) << word;
  // The standard placement: 2.2 in from the left edge, the first line's baseline 2.958 in down.
  const test::pdf_words::Word* order = both.Find("Order", 1);
  ASSERT_NE(order, nullptr);
  EXPECT_NEAR(order->xMin, 158.4, 0.1);
  EXPECT_LT(order->yMin, 213.0);
  EXPECT_GT(order->yMax, 213.0);
  EXPECT_EQ(Files(), std::vector<std::string>{"run.pdf"});
}

TEST_F(PdfPrinter, TheMediaIsThePaperOfEveryPage) {
  ASSERT_TRUE(test::pdf_words::PdftotextInstalled()) << test::pdf_words::kPdftotextMissing;
  PdfPort port(Path("com10.pdf"), "Com10");
  LinePrinter printer(port);
  ASSERT_EQ(PrintOne(printer, {"One", "Two", "Three", "Four", "Five"}), "");
  const test::pdf_words::Document doc = test::pdf_words::ReadWords(Path("com10.pdf"));
  ASSERT_EQ(doc.pages.size(), 2u) << "on Com-10 the fifth line goes to a second page";
  for (const auto& page : doc.pages) {
    EXPECT_NEAR(page.width, 684, 0.01);
    EXPECT_NEAR(page.height, 297, 0.01);
  }
  EXPECT_NE(doc.Find("Four", 1), nullptr);
  EXPECT_NE(doc.Find("Five", 2), nullptr);
}

// A write that fails (here: the file size limit) leaves the last complete PDF and no temporary
// file, and is reported as an I/O error with the system's reason.
TEST_F(PdfPrinter, AFailedWriteLeavesThePreviousPdf) {
  PdfPort port(Path("run.pdf"), std::nullopt);
  LinePrinter printer(port);
  ASSERT_EQ(PrintOne(printer, {"Order Desk", "Box 42", "7 Main Street", "Rivertown", "North Region"}), "");
  const std::string before = Read(Path("run.pdf"));
  ASSERT_GT(before.size(), 1000u);

  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto savedHandler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 512;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string kind = PrintOne(printer, {"Second", "Envelope", "C", "D", "E"});
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, savedHandler);

  EXPECT_EQ(kind, KindText(FailureKind::DeviceIoError));
  EXPECT_EQ(port.Reason(), std::strerror(EFBIG));
  EXPECT_EQ(Read(Path("run.pdf")), before);
  EXPECT_EQ(Files(), std::vector<std::string>{"run.pdf"});
}

// A scripted run never waits: the envelopes are written once, at the end, all of them; a wait
// with nothing new writes nothing.
TEST_F(PdfPrinter, EnvelopesWithoutAWaitAreWrittenAtTheEndAndOnlyOnce) {
  ASSERT_TRUE(test::pdf_words::PdftotextInstalled()) << test::pdf_words::kPdftotextMissing;
  PdfPort port(Path("run.pdf"), std::nullopt);
  LinePrinter printer(port);
  for (const char* name : {"First", "Second", "Third"}) {
    ASSERT_EQ(PrintOne(printer, {name, "Box 42", "C", "D", "E"}, kStandard, false), "");
  }
  EXPECT_TRUE(Files().empty());
  printer.PrinterClose();
  const test::pdf_words::Document doc = test::pdf_words::ReadWords(Path("run.pdf"));
  ASSERT_EQ(doc.pages.size(), 3u);
  EXPECT_NE(doc.Find("Third", 3), nullptr);

  PdfPort again(Path("again.pdf"), std::nullopt);
  LinePrinter second(again);
  ASSERT_EQ(PrintOne(second, {"A", "B", "C", "D", "E"}), "");
  struct stat first {};
  ASSERT_EQ(::stat(Path("again.pdf").c_str(), &first), 0);
  second.Idle();
  second.PrinterClose();
  struct stat after {};
  ASSERT_EQ(::stat(Path("again.pdf").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, first.st_ino) << "nothing new: the file is not written again";
}

TEST_F(PdfPrinter, CloseWritesNothingMore) {
  PdfPort port(Path("run.pdf"), std::nullopt);
  LinePrinter printer(port);
  ASSERT_EQ(PrintOne(printer, {"A", "B", "C", "D", "E"}), "");
  const std::string before = Read(Path("run.pdf"));
  printer.PrinterWrite("more text that never reaches an end of job");
  printer.PrinterClose();
  EXPECT_EQ(Read(Path("run.pdf")), before);
  EXPECT_EQ(Files(), std::vector<std::string>{"run.pdf"});
}

}  // namespace
}  // namespace envelope::platform
