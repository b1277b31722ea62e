// LPT1=ipp:// and ipps://: the program printing to a driverless printer itself, no print queue
// between; the printer is ippeveprinter on loopback, announced by the test's own DNS-SD
// responder. What the printer keeps is what is checked: the PDF read back with pdftotext and
// pdfinfo, the PWG raster read back with libcups, the PCL byte for byte.
#include <cups/raster.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "driverless_printer.hpp"
#include "e2e.hpp"
#include "pdf_words.hpp"
#include "private_cupsd.hpp"
#include "private_dns_sd.hpp"
#include "program_on_terminal.hpp"

namespace envelope::test {
namespace {

namespace fs = std::filesystem;

const std::string kOneAddress = "Order Desk\nBox 42\n7 Main Street\nRivertown\nNorth Region\n";

struct MergeRun {
  ProcessEnd end;
  std::string err;
};

// envelope-merge in its own folder with the settings `settings`, printing `addresses` to `lpt1`.
class IppPrinting : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dnsSd_.Start()); }

  DriverlessPrinter& StartPrinter(DriverlessPrinterOptions options = {}) {
    printers_.push_back(std::make_unique<DriverlessPrinter>(dnsSd_, std::move(options)));
    EXPECT_TRUE(printers_.back()->Start());
    return *printers_.back();
  }

  MergeRun Merge(const std::string& lpt1, const std::string& settings = std::string(kStandardSettings),
                 const std::string& addresses = kOneAddress) {
    dir_.Write("ENV.DAT", settings);
    dir_.Write("addresses.txt", addresses);
    DetachedOptions options;
    options.argv = {ENVELOPE_MERGE_BINARY, "--restart", "addresses.txt"};
    options.workingDirectory = dir_.Path();
    options.environment["LPT1"] = lpt1;
    options.environment["HOME"] = dir_.Path().string();
    for (const auto& [name, value] : dnsSd_.ClientEnvironment()) options.environment[name] = *value;
    options.environment["CUPS_SERVER"] = (dir_ / "no-scheduler.sock").string();
    options.stderrFile = dir_ / "stderr.txt";
    options.timeout = Duration{30000};
    const ProcessEnd end = RunDetached(options).end;
    return {end, ReadFile(dir_ / "stderr.txt")};
  }

  fs::path WriteScript(const char* name, const std::string& text) {
    const fs::path script = dir_.Write(name, text);
    fs::permissions(script, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    return script;
  }

  static std::string Settings(const char* example) {
    return ReadFile(fs::path(ENVELOPE_SOURCE_DIR) / "examples" / example / "ENV.DAT");
  }

  PrivateDnsSd dnsSd_;
  std::vector<std::unique_ptr<DriverlessPrinter>> printers_;
  TempDir dir_;
};

// What pdfinfo says a PDF's first page measures: "684 x 297".
std::string PageSize(const fs::path& pdf) {
  const std::string command = "pdfinfo '" + pdf.string() + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  std::string text;
  char buffer[512];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) text += buffer;
  const auto at = text.find("Page size:");
  if (at == std::string::npos) return text;
  const auto begin = text.find_first_not_of(' ', at + 10);
  return text.substr(begin, text.find(" pts", begin) - begin);
}

TEST_F(IppPrinting, APdfPrinterGetsTheEnvelopeAsAPdfOnTheNumberTenEnvelopeItLists) {
  ASSERT_TRUE(pdf_words::PdftotextInstalled()) << pdf_words::kPdftotextMissing;
  // The printer's command is given the job's attributes in its environment.
  DriverlessPrinterOptions options;
  options.command = WriteScript("job.sh", "#!/bin/sh\nenv >" + (dir_ / "job.env").string() + "\n").string();
  DriverlessPrinter& printer = StartPrinter(options);
  const MergeRun run = Merge(printer.Uri() + "?media=com10", Settings("com10"));
  ASSERT_EQ(run.end, Exited(0)) << run.err << printer.ReadLog();
  EXPECT_EQ(run.err, "envelope-merge: 1 envelope printed by " + printer.Uri() + " (job 1)\n" +
                         "envelope-merge: 1 envelope printed to " + printer.Uri() + "\n");
  ASSERT_TRUE(printer.WaitForDocuments(1));
  const auto documents = printer.Documents();
  ASSERT_EQ(documents.size(), 1u);
  EXPECT_EQ(documents[0].extension(), ".pdf");
  EXPECT_EQ(PageSize(documents[0]), "684 x 297");  // No. 10, 9.5 x 4.125 in, lying
  const pdf_words::Document pdf = pdf_words::ReadWords(documents[0].string());
  ASSERT_EQ(pdf.pages.size(), 1u);
  for (const char* word : {"Order", "Desk", "Box", "42", "Main", "Street", "Rivertown", "North", "Region"}) {
    EXPECT_NE(pdf.Find(word, 1), nullptr) << word;
  }
  EXPECT_EQ(printer.JobStates(), std::vector<std::string>{"completed"});
  // The job asks for the printer's own name of the paper.
  const std::string job = ReadFile(dir_ / "job.env");
  EXPECT_NE(job.find("IPP_MEDIA=na_number-10_4.125x9.5in\n"), std::string::npos) << job;
}

struct RasterPage {
  unsigned width = 0, height = 0, dpi = 0;
  std::string colourSpace;
  std::size_t inked = 0;  // pixels darker than middle gray
};

ssize_t ReadFd(void* fd, unsigned char* buffer, size_t length) {
  return ::read(*static_cast<int*>(fd), buffer, length);
}

std::vector<RasterPage> ReadRaster(const fs::path& file) {
  std::vector<RasterPage> pages;
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return pages;
  cups_raster_t* raster = cupsRasterOpenIO(ReadFd, &fd, CUPS_RASTER_READ);
  cups_page_header2_t header;
  while (raster != nullptr && cupsRasterReadHeader2(raster, &header)) {
    RasterPage page{header.cupsWidth, header.cupsHeight, header.HWResolution[0],
                    header.cupsColorSpace == CUPS_CSPACE_SW ? "sgray" : std::to_string(header.cupsColorSpace)};
    std::vector<unsigned char> line(header.cupsBytesPerLine);
    for (unsigned y = 0; y < header.cupsHeight; ++y) {
      if (cupsRasterReadPixels(raster, line.data(), header.cupsBytesPerLine) != header.cupsBytesPerLine) break;
      for (unsigned x = 0; x < header.cupsWidth && header.cupsBitsPerPixel == 8; ++x) page.inked += line[x] < 128;
    }
    pages.push_back(page);
  }
  if (raster != nullptr) cupsRasterClose(raster);
  ::close(fd);
  return pages;
}

TEST_F(IppPrinting, APrinterThatTakesNoPdfGetsPwgRasterAtAResolutionItLists) {
  DriverlessPrinterOptions options;
  options.formats = {"image/pwg-raster"};
  DriverlessPrinter& printer = StartPrinter(options);
  const MergeRun run = Merge(printer.Uri() + "?media=dl", Settings("dl"));
  ASSERT_EQ(run.end, Exited(0)) << run.err << printer.ReadLog();
  ASSERT_TRUE(printer.WaitForDocuments(1));
  const auto documents = printer.Documents();
  ASSERT_EQ(documents.size(), 1u);
  EXPECT_EQ(ReadFile(documents[0]).substr(0, 4), "RaS2");
  const auto pages = ReadRaster(documents[0]);
  ASSERT_EQ(pages.size(), 1u);
  // DL, 110 x 220 mm, upright as it is fed, at 300 dpi (the printer lists 300 and 600).
  EXPECT_EQ(pages[0].dpi, 300u);
  EXPECT_EQ(pages[0].width, 1299u);
  EXPECT_EQ(pages[0].height, 2598u);
  EXPECT_EQ(pages[0].colourSpace, "sgray");
  // The address is there as ink: some thousands of dark pixels, far from a black page.
  EXPECT_GT(pages[0].inked, 2000u);
  EXPECT_LT(pages[0].inked, 1299u * 2598u / 10);
  EXPECT_NE(printer.ReadLog().find("document-format=\"image/pwg-raster\""), std::string::npos);
}

TEST_F(IppPrinting, APrinterThatListsOnlyPclGetsTheProgramsPclByteForByte) {
  DriverlessPrinterOptions options;
  options.formats = {"application/vnd.hp-pcl"};
  DriverlessPrinter& printer = StartPrinter(options);
  const MergeRun run = Merge(printer.Uri());
  ASSERT_EQ(run.end, Exited(0)) << run.err << printer.ReadLog();
  ASSERT_TRUE(printer.WaitForDocuments(1));
  const auto documents = printer.Documents();
  ASSERT_EQ(documents.size(), 1u);
  EXPECT_EQ(ReadFile(documents[0]),
            StandardJob({"Order Desk", "Box 42", "7 Main Street", "Rivertown", "North Region"}));
}

TEST_F(IppPrinting, IppsReachesThePrinterOverTls) {
  DriverlessPrinter& printer = StartPrinter();
  std::string uri = printer.Uri();
  uri.replace(0, 3, "ipps");
  const MergeRun run = Merge(uri);
  ASSERT_EQ(run.end, Exited(0)) << run.err << printer.ReadLog();
  ASSERT_TRUE(printer.WaitForDocuments(1));
  EXPECT_EQ(ReadFile(printer.Documents()[0]).substr(0, 5), "%PDF-");
  // The printer took the connection over TLS before the first request.
  const std::string log = printer.ReadLog();
  EXPECT_LT(log.find("Connection now encrypted."), log.find("Get-Printer-Attributes")) << log;
}

TEST_F(IppPrinting, ThePrinterFoundByItsDnsSdNameIsPrintedToWithoutAQueue) {
  DriverlessPrinter& printer = StartPrinter();
  ASSERT_TRUE(printer.WaitUntilAnnounced());
  const std::string lpt1 = "ipp://" + printer.Name() + "._ipp._tcp.local/";
  const MergeRun run = Merge(lpt1);
  ASSERT_EQ(run.end, Exited(0)) << run.err << printer.ReadLog() << dnsSd_.ReadLog();
  EXPECT_TRUE(printer.WaitForDocuments(1));
}

TEST_F(IppPrinting, ThePrinterFoundByItsDnsSdNameIsPrintedToByNameThroughTheSchedulersTemporaryQueue) {
  DriverlessPrinter& printer = StartPrinter();
  ASSERT_TRUE(printer.WaitUntilAnnounced());
  PrivateCupsd cupsd;
  ASSERT_TRUE(cupsd.Start());
  std::string name = printer.Name();  // as libcups names it, its dashes as '_'
  std::replace(name.begin(), name.end(), '-', '_');
  DetachedOptions options;
  dir_.Write("ENV.DAT", std::string(kStandardSettings));
  dir_.Write("addresses.txt", kOneAddress);
  options.argv = {ENVELOPE_MERGE_BINARY, "addresses.txt"};
  options.workingDirectory = dir_.Path();
  for (const auto& [key, value] : cupsd.ClientEnvironment()) {
    if (value) options.environment[key] = *value;
  }
  for (const auto& [key, value] : dnsSd_.ClientEnvironment()) options.environment[key] = *value;
  options.environment["LPT1"] = "cups:" + name;
  options.stderrFile = dir_ / "stderr.txt";
  options.timeout = Duration{30000};
  ASSERT_EQ(RunDetached(options).end, Exited(0)) << ReadFile(dir_ / "stderr.txt") << cupsd.ReadLog();
  // The scheduler's queue for it sends the printer the job.
  ASSERT_TRUE(printer.WaitForDocuments(1, std::chrono::seconds(30))) << cupsd.ReadLog();
  EXPECT_NE(ReadFile(dir_ / "stderr.txt").find("1 envelope sent to " + name), std::string::npos)
      << ReadFile(dir_ / "stderr.txt");
  // --printers lists the temporary queue once, as the scheduler's queue.
  DetachedOptions listing = options;
  listing.argv = {ENVELOPE_BINARY, "--printers"};
  listing.stdoutFile = dir_ / "printers.txt";
  ASSERT_EQ(RunDetached(listing).end, Exited(0));
  const std::string printers = ReadFile(dir_ / "printers.txt");
  const std::string value = "cups:" + name + " ";
  EXPECT_EQ(printers.find(value), printers.rfind(value)) << printers;
  EXPECT_NE(printers.find(value), std::string::npos) << printers;
}

// Printers that cannot print the envelope: the run fails with the printer's own reason and
// the printer is left without a document it could not print.
struct RefusalCase {
  const char* name;
  std::vector<std::string> formats;
  std::string command;  // run by the printer for each document
  const char* query;
  const char* said;          // in the failure line
  std::size_t documents;     // what the printer was sent anyway
  bool authentication = false;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class IppRefusal : public IppPrinting, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(IppRefusal, FailsTheRunSayingWhy) {
  const RefusalCase& c = GetParam();
  DriverlessPrinterOptions options;
  options.formats = c.formats;
  options.authentication = c.authentication;
  if (!c.command.empty()) options.command = WriteScript("jam.sh", c.command).string();
  DriverlessPrinter& printer = StartPrinter(options);
  const MergeRun run = Merge(printer.Uri() + c.query);
  EXPECT_EQ(run.end, Exited(1)) << run.err;
  EXPECT_NE(run.err.find("printer " + printer.Uri() + ": " + c.said), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("1 not printed"), std::string::npos) << run.err;
  EXPECT_EQ(printer.Documents().size(), c.documents);
}

const RefusalCase kRefusals[] = {
    {"NoFormatItTakes", {"application/postscript"}, "", "",
     "Device unavailable: the printer takes none of PDF, PWG raster and PCL (it takes application/octet-stream, "
     "application/postscript)",
     0},
    {"NoSuchPaper", {"application/pdf"}, "", "?media=monarch",
     "Device unavailable: the printer has no monarch paper (na_monarch_3.875x7.5in is not in its media-supported)", 0},
    {"JobAbortedWithAJam", {"application/pdf"},
     "#!/bin/sh\necho 'STATE: +media-jam-error' >&2\necho 'ERROR: Paper jam in tray 1' >&2\nexit 1\n", "",
     "Device fault: job 1 aborted by the printer: Paper jam in tray 1 (aborted-by-system); printer: Idle. "
     "(media-jam-report)",
     1},
    {"PasswordWanted", {"application/pdf"}, "", "",
     "Permission denied: the printer wants a user name and password, which this program does not give", 0, true},
};

INSTANTIATE_TEST_SUITE_P(Printers, IppRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IppPrinting, APrinterThatIsNotThereIsUnavailableWithTheSystemsReason) {
  DriverlessPrinter& printer = StartPrinter();
  const std::string uri = printer.Uri();
  printer.Stop();
  const MergeRun run = Merge(uri);
  EXPECT_EQ(run.end, Exited(1));
  EXPECT_NE(run.err.find("printer " + uri + ": Device unavailable: printer 127.0.0.1:" +
                         std::to_string(printer.Port()) + " not reachable: Connection refused"),
            std::string::npos)
      << run.err;
}

}  // namespace
}  // namespace envelope::test
