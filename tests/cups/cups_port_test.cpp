// The CUPS printer port against a real scheduler of the test's own: what reaches the printers
// behind its queues, and how each failure is reported.
#include "platform/printer/cups/cups_port.hpp"
#include "platform/printer/cups/cups_queue.hpp"

#include <cups/cups.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "job/print_job.hpp"
#include "appsocket_listener.hpp"
#include "fake_printer_port.hpp"
#include "pdf_words.hpp"
#include "platform/printer/printer_port_factory.hpp"
#include "platform/unique_fd.hpp"
#include "private_cupsd.hpp"
#include "services/failure.hpp"
#include "services/line_printer.hpp"
#include "temp_dir.hpp"

namespace envelope::test {
namespace {

using namespace std::chrono_literals;
using envelope::AddressLines;
using envelope::EnvelopeSettings;
using envelope::Failure;
using envelope::LinePrinter;
using envelope::platform::MakePrinterPort;
using envelope::platform::PortStatus;
using envelope::platform::PrinterPort;

const AddressLines kLines = {"Order Desk", "Box 42", "7 Main Street", "Rivertown", "North Region"};
const AddressLines kOtherLines = {"Ms Ada Quill", "Flat 9", "12 Lantern Row", "Oldport", "West March"};
// The two settings differ in every value and the two addresses share no line, so a job that
// carried the other envelope's bytes would fail its comparison.
const EnvelopeSettings kStandard = {"PROPORTIONAL", 12.0f, 40.0f};
const EnvelopeSettings kCourier = {"COURIER", 3.0f, 10.0f};

// The bytes the channel sends for one envelope.
std::string ChannelBytes(const EnvelopeSettings& settings, const AddressLines& lines) {
  envelope::test::FakePrinterPort port;
  LinePrinter printer(port);
  envelope::PrintEnvelope(printer, settings, lines);
  return port.bytes;
}

// One envelope through the channel up to its job boundary: "" or the failure kind.
std::string PrintOne(LinePrinter& printer, const EnvelopeSettings& settings = kStandard,
                     const AddressLines& lines = kLines) {
  // Both steps stand in one try because a failure can come from either: the port submits the job
  // at EndJob, not while the envelope is written. An exception other than Failure passes through
  // and fails the test.
  try {
    envelope::PrintEnvelope(printer, settings, lines);
    printer.EndJob();
  } catch (const Failure& f) {
    return KindText(f.Kind());
  }
  return "";
}

bool ContainsAddressText(const std::string& bytes, const AddressLines& lines) {
  // One matching line is enough. An empty address line would match every input, as find("")
  // returns 0, so the addresses used here must have no empty lines.
  for (const auto& line : lines) {
    if (bytes.find(line) != std::string::npos) return true;
  }
  return false;
}

// Makes the scheduler at `server` the one libcups finds, as CUPS_SERVER does for the program.
void UseServer(const std::string& server) {
  ::setenv("CUPS_SERVER", server.c_str(), 1);
  cupsSetServer(nullptr);  // libcups reads CUPS_SERVER again
}

// A scheduler with a raw queue and a queue whose printer takes PDF, each in front of a loopback
// printer; the process talks to it as to the user's scheduler.
class CupsQueues : public ::testing::Test {
 protected:
  // The extra configuration is handed over at construction because SetUp starts the scheduler
  // before a derived test body can run.
  explicit CupsQueues(std::string extraConfiguration = "") : cupsd_(std::move(extraConfiguration)) {}

  // The order matters: queues can be added only to a running scheduler, and each needs the URI of
  // a listener that already exists. CUPS_SERVER is set anew for each test, so a value left by an
  // earlier one does no harm.
  void SetUp() override {
    ASSERT_TRUE(cupsd_.Start());
    ASSERT_TRUE(cupsd_.AddRawQueue("raw", raw_.DeviceUri()));
    ASSERT_TRUE(cupsd_.AddPdfQueue("pdfq", pdf_.DeviceUri()));
    UseServer(cupsd_.Server());
  }
  // Some tests have already stopped the scheduler themselves, so Stop must bear a second call.
  void TearDown() override { cupsd_.Stop(); }

  std::unique_ptr<PrinterPort> Port(const std::string& lpt1) {
    envelope::platform::PrinterPortTimeouts timeouts;
    timeouts.notReady = 10s;
    return MakePrinterPort(lpt1.c_str(), timeouts);
  }
  std::unique_ptr<PrinterPort> PortWithOneSecondScheduler(const std::string& lpt1) {
    envelope::platform::PrinterPortTimeouts timeouts;
    timeouts.scheduler = 1s;
    return MakePrinterPort(lpt1.c_str(), timeouts);
  }
  // The end of the envelope written to `printer` while the scheduler does not answer (SIGSTOP,
  // then SIGCONT): what its failure says, and how long the end took.
  struct EndWhileStopped {
    std::string failure;
    Clock::duration took;
  };
  EndWhileStopped EndJobWhileTheSchedulerIsStopped(LinePrinter& printer) {
    cupsd_.Signal(SIGSTOP);
    const auto start = Clock::now();
    EndWhileStopped end;
    try {
      printer.EndJob();
    } catch (const Failure& f) {
      end.failure = f.Detail();
    }
    end.took = Clock::now() - start;
    cupsd_.Signal(SIGCONT);
    return end;
  }
  // What the scheduler has not finished: an empty list when every job has left the spool.
  std::string PendingJobs() const { return cupsd_.Run({"lpstat", "-o"}).output; }

  // Members are destroyed in reverse order, the listeners before the scheduler; TearDown has
  // stopped the scheduler by then.
  PrivateCupsd cupsd_;
  AppSocketListener raw_;
  AppSocketListener pdf_;
};

TEST_F(CupsQueues, EachEnvelopeIsOneJobOfExactlyTheChannelsBytes) {
  auto port = Port("cups:raw");
  LinePrinter printer(*port);
  EXPECT_EQ(PrintOne(printer, kStandard, kLines), "");
  EXPECT_EQ(PrintOne(printer, kCourier, kOtherLines), "");
  printer.PrinterClose();
  ASSERT_TRUE(raw_.WaitForConnections(2, 5s));
  const auto jobs = raw_.Connections();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].bytes, ChannelBytes(kStandard, kLines)) << "nothing added, nothing left out";
  EXPECT_EQ(jobs[1].bytes, ChannelBytes(kCourier, kOtherLines));
  EXPECT_TRUE(pdf_.Connections().empty());

  ASSERT_TRUE(cupsd_.WaitForJobControlFiles(2, 5s)) << "the scheduler keeps the finished jobs' files";
  const auto controlFiles = cupsd_.JobControlFiles();
  ASSERT_EQ(controlFiles.size(), 2u) << "one file per job";
  std::string names;
  for (const auto& file : controlFiles) {
    EXPECT_FALSE(ContainsAddressText(file, kLines) || ContainsAddressText(file, kOtherLines))
        << "a job attribute holds address text";
    for (const char* title : {"envelope 1", "envelope 2"}) {
      if (file.find(title) != std::string::npos) names += title;
    }
  }
  EXPECT_NE(names.find("envelope 1"), std::string::npos);
  EXPECT_NE(names.find("envelope 2"), std::string::npos);
}

// At the end of the run the scheduler is asked where the run's jobs are: one it canceled, or
// lost (killed and restarted, it gave the job's id to another), is lost, told by its envelope;
// the others are not. The queue is paused so that the jobs wait there meanwhile.
TEST_F(CupsQueues, AJobTheSchedulerGaveUpOnIsLostAtTheEndOfTheRun) {
  struct Case {
    const char* name;
    std::function<void(PrivateCupsd&, int job)> giveUp;  // the last job of the run
    const char* fate;  // what the end of the run then says of it
  };
  const Case cases[] = {
      {"canceled",
       [](PrivateCupsd& cupsd, int job) { ASSERT_TRUE(cupsd.Admin({"cancel", "raw-" + std::to_string(job)})); },
       "was canceled"},
      {"lost",
       [](PrivateCupsd& cupsd, int job) {
         // What a SIGKILL leaves: the job's file and the job list never written.
         cupsd.Stop();
         std::filesystem::remove(cupsd.RequestRoot() / ("c0000" + std::to_string(job)));
         std::filesystem::remove(cupsd.Dir() / "cache" / "job.cache");
         ASSERT_TRUE(cupsd.Start());
         ASSERT_TRUE(cupsd.Admin({"lp", "-d", "raw", "/etc/hostname"}));  // takes the job's id
       },
       "was lost by the scheduler (its id is another job's now)"},
  };
  ASSERT_TRUE(cupsd_.Admin({"cupsdisable", "raw"}));
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int job = 3 * ++run;  // three jobs a run
    auto port = Port("cups:raw");
    LinePrinter printer(*port);
    std::vector<std::string> keys;
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(PrintOne(printer, kStandard, kLines), "");
      keys.push_back(port->JobKey());
    }
    printer.PrinterClose();
    c.giveUp(cupsd_, job);
    const auto start = Clock::now();
    const auto lost = port->LostJobs();
    EXPECT_LT(Clock::now() - start, 3s) << "bounded";
    ASSERT_EQ(lost.size(), 1u) << cupsd_.Run({"lpstat", "-W", "all", "-o"}).output;
    EXPECT_EQ(lost[0].jobKey, keys[2]);
    EXPECT_EQ(lost[0].reason, "job raw-" + std::to_string(job) + " " + c.fate);
    EXPECT_EQ(port->LostJobs().size(), 1u) << "asked once, kept";
    const std::string report = port->EndOfRunReport();
    EXPECT_NE(report.find("envelope 3 (job raw-" + std::to_string(job) + ") " + c.fate + "\n"), std::string::npos)
        << report;
    EXPECT_EQ(report.find("envelope 1 ("), std::string::npos) << report;
    EXPECT_EQ(report.find("envelope 2 ("), std::string::npos) << report;
  }
}

// A job carries the run's key in its name: a later port asks the scheduler what became of it.
TEST_F(CupsQueues, AJobsFateIsFoundByItsKey) {
  using envelope::platform::JobFate;
  ASSERT_TRUE(cupsd_.Admin({"cupsdisable", "raw"}));
  auto port = Port("cups:raw");
  LinePrinter printer(*port);
  ASSERT_EQ(PrintOne(printer, kStandard, kLines), "");
  printer.PrinterClose();
  const std::string key = port->JobKey();
  const auto files = cupsd_.JobControlFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_NE(files[0].find("envelope 1 #" + key), std::string::npos) << "the job's name carries its key";

  auto later = Port("cups:raw");  // the next run's
  const std::string other = key.substr(0, key.size() - 1) + "2";  // a job never handed on
  EXPECT_EQ(later->FatesOf({key, other}), (std::vector<JobFate>{JobFate::Kept, JobFate::Gone}));
  ASSERT_TRUE(cupsd_.Admin({"cupsenable", "raw"}));
  ASSERT_TRUE(raw_.WaitForConnections(1, 5s));
  EXPECT_EQ(later->FatesOf({key}), std::vector<JobFate>{JobFate::Kept}) << "printed";
  ASSERT_TRUE(cupsd_.Admin({"cupsdisable", "raw"}));
  ASSERT_EQ(PrintOne(printer, kStandard, kLines), "");
  printer.PrinterClose();
  const std::string second = port->JobKey();
  ASSERT_TRUE(cupsd_.Admin({"cancel", "-a", "raw"}));
  EXPECT_EQ(later->FatesOf({second}), std::vector<JobFate>{JobFate::Gone}) << "a canceled job is printed again";
  cupsd_.Stop();
  EXPECT_EQ(later->FatesOf({key}), std::vector<JobFate>{JobFate::Unknown}) << "no scheduler: not known";
}

// A scheduler that stops answering once the whole document went out (SIGSTOP): the envelope
// fails, but the scheduler may have it, and the port says so. Once the scheduler goes on it
// makes the job of the request waiting for it, or drops it, the client gone: the next run's
// port, asking by the key, finds it exactly when it is there.
TEST_F(CupsQueues, AnEnvelopeTheSchedulerTookWithoutAnAnswerIsUncertainAndFoundByItsKey) {
  using envelope::platform::JobFate;
  auto port = PortWithOneSecondScheduler("cups:raw");
  LinePrinter printer(*port);
  envelope::PrintEnvelope(printer, kStandard, kLines);  // the port has found the queue
  const std::string failure = EndJobWhileTheSchedulerIsStopped(printer).failure;
  EXPECT_NE(failure.find("no answer in time"), std::string::npos) << failure;
  EXPECT_TRUE(port->LastJobUncertain());
  const std::string key = port->JobKey();
  const bool made = cupsd_.WaitForJobControlFiles(1, 2s);
  auto next = Port("cups:raw");
  EXPECT_EQ(next->FatesOf({key}), std::vector<JobFate>{made ? JobFate::Kept : JobFate::Gone});
  if (made) {
    ASSERT_TRUE(raw_.WaitForConnections(1, 5s));
    EXPECT_EQ(raw_.Connections()[0].bytes, ChannelBytes(kStandard, kLines));
  }

  // Refused outright, an envelope is not uncertain.
  ASSERT_TRUE(cupsd_.Admin({"cupsreject", "raw"}));
  EXPECT_NE(PrintOne(printer, kStandard, kLines), "");
  EXPECT_FALSE(port->LastJobUncertain());
}

// The same once the PDF queue was found, before its options are asked for beside the drawing:
// the envelope fails within the scheduler's time, with no job and nothing uncertain.
TEST_F(CupsQueues, APdfEnvelopeFailsInTimeWhenTheSchedulerStopsAnsweringAfterItsQueueWasFound) {
  auto port = PortWithOneSecondScheduler("cups:pdfq");
  LinePrinter printer(*port);
  envelope::PrintEnvelope(printer, kStandard, kLines);  // the port has found the queue
  const EndWhileStopped end = EndJobWhileTheSchedulerIsStopped(printer);
  EXPECT_NE(end.failure.find("scheduler " + cupsd_.Server() + ": no answer in time"), std::string::npos) << end.failure;
  EXPECT_LT(end.took, 3s);
  EXPECT_FALSE(port->LastJobUncertain()) << "no document went out";
  EXPECT_FALSE(pdf_.WaitForConnections(1, 500ms));
}

// A raw queue's options are asked for on the thread that found the queue, as its envelope
// begins: when the scheduler stops answering that request, it fails within the connection's
// time too, told as the scheduler's, and the thread keeps its scheduler.
TEST_F(CupsQueues, AQueuesOptionsFailInTimeWhenTheSchedulerStopsAnswering) {
  envelope::platform::CupsScheduler scheduler;
  ASSERT_TRUE(scheduler.Connect(1s));
  cupsd_.Signal(SIGSTOP);
  const auto start = Clock::now();
  envelope::platform::SchedulerError error;
  const auto options = envelope::platform::DestinationOptions(scheduler, "raw", error);
  const auto took = Clock::now() - start;
  cupsd_.Signal(SIGCONT);
  EXPECT_FALSE(options);
  EXPECT_LT(took, 3s);
  EXPECT_EQ(error.reason, "scheduler " + cupsd_.Server() + ": no answer in time");
  EXPECT_EQ(std::string(cupsServer()), cupsd_.Server());
  auto port = Port("cups:raw");
  LinePrinter printer(*port);
  EXPECT_EQ(PrintOne(printer, kStandard, kLines), "");
}

TEST_F(CupsQueues, TheJobIsSpooledAtTheJobBoundaryNotBefore) {
  auto port = Port("cups:raw");
  LinePrinter printer(*port);
  envelope::PrintEnvelope(printer, kStandard, kLines);
  EXPECT_FALSE(raw_.WaitForConnections(1, 300ms)) << "a job before the envelope was complete";
  // Stronger than the silence at the printer: the scheduler has not even been given a job that
  // could still be waiting.
  EXPECT_TRUE(cupsd_.JobControlFiles().empty());
  printer.EndJob();
  EXPECT_TRUE(raw_.WaitForConnections(1, 5s));
}

TEST_F(CupsQueues, AnEnvelopeLeftUnfinishedSendsNothing) {
  {
    // The inner block destroys the printer and then the port before the checks, so bytes sent by a
    // destructor would be noticed too.
    auto port = Port("cups:raw");
    LinePrinter printer(*port);
    envelope::PrintEnvelope(printer, kStandard, kLines);
    printer.PrinterClose();  // the run ends before the job boundary (a failure, a signal)
  }
  EXPECT_FALSE(raw_.WaitForConnections(1, 300ms));
  EXPECT_TRUE(cupsd_.JobControlFiles().empty());
}

// Which form reaches the printer for each format and queue.
struct FormatCase {
  // Becomes the last part of the test's name, so it must be unique within the suite and hold only
  // letters, digits and underscores, as GoogleTest demands.
  const char* name;
  const char* lpt1;
  bool toRawQueue;
  bool expectPcl;  // else a PDF
};

class CupsFormats : public CupsQueues, public ::testing::WithParamInterface<FormatCase> {};

// GoogleTest finds this overload through the argument's type and shows the case's name in its
// messages instead of a dump of the struct's bytes.
void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.name; }

TEST_P(CupsFormats, ReachThePrinterAsChosen) {
  const FormatCase& c = GetParam();
  auto port = Port(c.lpt1);
  LinePrinter printer(*port);
  ASSERT_EQ(PrintOne(printer), "") << port->Reason();
  printer.PrinterClose();
  AppSocketListener& target = c.toRawQueue ? raw_ : pdf_;
  ASSERT_TRUE(target.WaitForConnections(1, 10s)) << cupsd_.ReadLog();
  const std::string bytes = target.Connections()[0].bytes;
  if (c.expectPcl) {
    EXPECT_EQ(bytes, ChannelBytes(kStandard, kLines));
  } else {
    // Only the signature that opens a PDF is checked here; the text on its pages is compared in
    // EachPdfJobHoldsThePagesOfItsOwnEnvelopeOnly.
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Queues, CupsFormats,
    ::testing::Values(FormatCase{"AutoOnARawQueueIsPcl", "cups:raw", true, true},
                      FormatCase{"AutoOnAPdfPrinterIsPdf", "cups:pdfq?format=auto", false, false},
                      FormatCase{"PclOnAPdfPrinterIsTheRawBytes", "cups:pdfq?format=pcl", false, true},
                      FormatCase{"PdfOnARawQueueIsPdf", "cups:raw?format=pdf", true, false},
                      FormatCase{"PdfWithMedia", "cups:pdfq?format=pdf&media=com10", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// format=auto on queues whose printers describe themselves: PCL when the printer says it
// speaks PCL, else PDF.
struct AutoCase {
  const char* name;
  const char* makeAndModel;
  // Pairs of key and value, each ended by a semicolon; the languages are listed under CMD or
  // COMMAND SET. PCL has to match as a whole entry: "PJL,PCL,POSTSCRIPT" gives PCL, while
  // "PJL,PCLXL" gives a PDF although it contains the letters PCL. When empty, the make and model
  // alone decide.
  const char* deviceId;
  bool expectPcl;
};

class CupsAutoFormat : public CupsQueues, public ::testing::WithParamInterface<AutoCase> {};

void PrintTo(const AutoCase& c, std::ostream* out) { *out << c.name; }

TEST_P(CupsAutoFormat, FollowsWhatThePrinterSpeaks) {
  const AutoCase& c = GetParam();
  // The listener comes before the queue because the queue is created with its URI.
  AppSocketListener printerBehind;
  ASSERT_TRUE(cupsd_.AddPdfQueueAs("described", printerBehind.DeviceUri(), c.makeAndModel, c.deviceId));
  auto port = Port("cups:described");
  LinePrinter printer(*port);
  ASSERT_EQ(PrintOne(printer), "") << port->Reason();
  printer.PrinterClose();
  ASSERT_TRUE(printerBehind.WaitForConnections(1, 10s)) << cupsd_.ReadLog();
  const std::string bytes = printerBehind.Connections()[0].bytes;
  if (c.expectPcl) {
    EXPECT_EQ(bytes, ChannelBytes(kStandard, kLines));
  } else {
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Printers, CupsAutoFormat,
    ::testing::Values(AutoCase{"LaserJetByName", "HP LaserJet 4 Plus", "", true},
                      AutoCase{"PclInTheDeviceId", "Office Printer 3000", "MFG:Acme;MDL:3000;CMD:PJL,PCL,POSTSCRIPT;", true},
                      AutoCase{"PclXlOnly", "Office Printer 3000", "MFG:Acme;MDL:3000;CMD:PJL,PCLXL;", false},
                      AutoCase{"PostScriptAndPdf", "Office Printer 3000", "MFG:Acme;MDL:3000;COMMAND SET:POSTSCRIPT,PDF;", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The words of a PDF received by a printer, in reading order.
std::string PdfText(const std::string& pdf, const std::filesystem::path& folder) {
  const auto file = folder / "received.pdf";
  std::ofstream(file, std::ios::binary) << pdf;
  std::string text;
  for (const auto& word : test::pdf_words::ReadWords(file.string()).words) text += (text.empty() ? "" : " ") + word.text;
  return text;
}

TEST_F(CupsQueues, EachPdfJobHoldsThePagesOfItsOwnEnvelopeOnly) {
  ASSERT_TRUE(test::pdf_words::PdftotextInstalled()) << test::pdf_words::kPdftotextMissing;
  auto port = Port("cups:pdfq?format=pdf");
  LinePrinter printer(*port);
  ASSERT_EQ(PrintOne(printer, kStandard, kLines), "");
  ASSERT_EQ(PrintOne(printer, kCourier, kOtherLines), "");
  printer.PrinterClose();
  ASSERT_TRUE(pdf_.WaitForConnections(2, 10s)) << cupsd_.ReadLog();
  const auto jobs = pdf_.Connections();
  EXPECT_EQ(PdfText(jobs[0].bytes, cupsd_.Dir()), "Order Desk Box 42 7 Main Street Rivertown North Region");
  EXPECT_EQ(PdfText(jobs[1].bytes, cupsd_.Dir()), "Ms Ada Quill Flat 9 12 Lantern Row Oldport West March");
}

// A class may hand a job to any of its members: PCL only when every one of them speaks it.
TEST_F(CupsQueues, AClassIsSentPclOnlyWhenAllItsPrintersSpeakIt) {
  // With -c, lpadmin puts the printer into the class and creates the class if it does not exist.
  // "lasers" holds only the raw queue; "mixed" holds the raw queue and the PDF one.
  ASSERT_TRUE(cupsd_.Admin({"lpadmin", "-p", "raw", "-c", "lasers"}));
  ASSERT_TRUE(cupsd_.Admin({"lpadmin", "-p", "pdfq", "-c", "mixed"}));
  ASSERT_TRUE(cupsd_.Admin({"lpadmin", "-p", "raw", "-c", "mixed"}));
  for (const char* name : {"lasers", "mixed"}) {
    // A class has an enabled and an accepting state of its own, apart from those of its members.
    ASSERT_TRUE(cupsd_.Admin({"cupsenable", name}));
    ASSERT_TRUE(cupsd_.Admin({"cupsaccept", name}));
  }
  auto port = Port("cups:lasers");
  LinePrinter printer(*port);
  ASSERT_EQ(PrintOne(printer), "") << port->Reason();
  printer.PrinterClose();
  ASSERT_TRUE(raw_.WaitForConnections(1, 10s));
  EXPECT_EQ(raw_.Connections()[0].bytes, ChannelBytes(kStandard, kLines));

  auto mixedPort = Port("cups:mixed");
  LinePrinter mixed(*mixedPort);
  ASSERT_EQ(PrintOne(mixed), "") << mixedPort->Reason();
  mixed.PrinterClose();
  // The job for "lasers" is already the first connection at raw_, so the job for "mixed" shows up
  // either as a second one there or as the first at pdf_. The loop asks each in turn for 20 ms
  // until one has it or the deadline passes.
  const auto deadline = Clock::now() + 10s;  // whichever member the class chose
  while (!raw_.WaitForConnections(2, 20ms) && !pdf_.WaitForConnections(1, 20ms)) ASSERT_LT(Clock::now(), deadline);
  const auto job = raw_.Connections().size() == 2 ? raw_.Connections()[1] : pdf_.Connections()[0];
  EXPECT_EQ(job.bytes.substr(0, 5), "%PDF-");
}

TEST_F(CupsQueues, TheMediaOptionTravelsWithTheJob) {
  auto port = Port("cups:raw?media=com10");
  LinePrinter printer(*port);
  ASSERT_EQ(PrintOne(printer), "");
  printer.PrinterClose();
  ASSERT_TRUE(cupsd_.WaitForJobControlFiles(1, 5s));
  const auto controlFiles = cupsd_.JobControlFiles();
  ASSERT_EQ(controlFiles.size(), 1u);
  EXPECT_NE(controlFiles[0].find("na_number-10_4.125x9.5in"), std::string::npos);
}

// A failure and the time it took to be reported; every one within 5 s.
struct Outcome {
  // Empty when no envelope failed, which makes a test that expects a kind fail.
  std::string kind;
  std::string reason;
  Clock::duration took;
};

class CupsFailures : public CupsQueues {
 protected:
  // Prints envelopes until one fails, running `between` before envelope `at` (1-based).
  Outcome PrintUntilFailure(const std::string& lpt1, int at = 1, const std::function<void()>& between = [] {}) {
    auto port = Port(lpt1);
    LinePrinter printer(*port);
    // With `at` = 2 the first envelope has to print, then `between` runs and the second is
    // expected to fail. The same port serves them all, so a failure comes from a port that has
    // already worked. Three successes end the loop with an empty Outcome.
    for (int envelope = 1; envelope <= 3; ++envelope) {
      if (envelope == at) between();
      // Started after `between`, so the time spent stopping a scheduler or changing a queue is not
      // counted against the 5 s.
      const auto start = Clock::now();
      const std::string kind = PrintOne(printer);
      if (!kind.empty()) return {kind, port->Reason(), Clock::now() - start};
    }
    return {"", "", {}};
  }
};

TEST_F(CupsFailures, AnUnknownQueueIsUnavailable) {
  const Outcome outcome = PrintUntilFailure("cups:nosuchqueue");
  EXPECT_EQ(outcome.kind, "Device unavailable");
  EXPECT_EQ(outcome.reason, "The printer or class does not exist.");
  EXPECT_LT(outcome.took, 5s);
}

TEST_F(CupsFailures, AQueueNotAcceptingJobsIsUnavailable) {
  ASSERT_TRUE(cupsd_.Admin({"cupsreject", "-r", "paper jam in tray 2", "raw"}));
  const Outcome outcome = PrintUntilFailure("cups:raw");
  EXPECT_EQ(outcome.kind, "Device unavailable");
  EXPECT_EQ(outcome.reason, "not accepting jobs: paper jam in tray 2");
  EXPECT_LT(outcome.took, 5s);
  // The queue's state is found out before a job is created, so nothing was spooled that would have
  // to be removed.
  EXPECT_TRUE(cupsd_.JobControlFiles().empty());
}

TEST_F(CupsFailures, AJobRefusedAtCreationIsUnavailable) {
  // Asked about, the queue answers and takes jobs; only this user may not print to it.
  ASSERT_TRUE(cupsd_.Admin({"lpadmin", "-p", "raw", "-u", "allow:no-such-user-here"}));
  const Outcome outcome = PrintUntilFailure("cups:raw");
  EXPECT_EQ(outcome.kind, "Device unavailable");
  EXPECT_EQ(outcome.reason, "Not allowed to print.");
  EXPECT_LT(outcome.took, 5s);
  EXPECT_TRUE(cupsd_.JobControlFiles().empty());
  EXPECT_FALSE(raw_.WaitForConnections(1, 200ms));
}

// The program asks for no password: it says that one is wanted and how to print without,
// under a policy that asks for one and under one that wants it encrypted too. Over TCP no
// local credentials count.
TEST_F(CupsFailures, AJobThatNeedsAPasswordIsRefusedSayingHowToPrintWithoutOne) {
  UseServer(cupsd_.TcpServer());
  for (const char* policy : {"password", "tls-password"}) {
    SCOPED_TRACE(policy);
    ASSERT_TRUE(cupsd_.Admin({"lpadmin", "-p", "raw", "-o", std::string("printer-op-policy=") + policy}));
    const Outcome outcome = PrintUntilFailure("cups:raw");
    EXPECT_EQ(outcome.kind, "Device unavailable");
    EXPECT_EQ(outcome.reason, kPasswordWanted) << cupsd_.ReadLog();
    EXPECT_LT(outcome.took, 5s);
    EXPECT_TRUE(cupsd_.JobControlFiles().empty()) << "no job without the password";
  }
}

TEST_F(CupsFailures, AnUnknownMediaIsUnavailable) {
  const Outcome outcome = PrintUntilFailure("cups:raw?media=tabloid");
  EXPECT_EQ(outcome.kind, "Device unavailable");
  EXPECT_EQ(outcome.reason, "unknown media tabloid");
}

TEST_F(CupsFailures, ASchedulerStoppedBetweenEnvelopesIsUnavailableAtTheNextOne) {
  const Outcome outcome = PrintUntilFailure("cups:raw", 2, [&] {
    // Waits for the first envelope to reach the printer, since stopping the scheduler earlier
    // could cut it off. An ASSERT in a lambda leaves only the lambda; the failure is recorded and
    // the test goes on.
    ASSERT_TRUE(raw_.WaitForConnections(1, 5s)) << "the first envelope was not printed";
    cupsd_.Stop();
  });
  EXPECT_EQ(outcome.kind, "Device unavailable");
  EXPECT_NE(outcome.reason.find("not reachable"), std::string::npos) << outcome.reason;
  EXPECT_LT(outcome.took, 5s);
}

TEST_F(CupsFailures, AQueueDeletedBetweenEnvelopesIsUnavailableAtTheNextOne) {
  const Outcome outcome = PrintUntilFailure("cups:raw", 2, [&] { ASSERT_TRUE(cupsd_.Admin({"lpadmin", "-x", "raw"})); });
  EXPECT_EQ(outcome.kind, "Device unavailable");
  EXPECT_EQ(outcome.reason, "The printer or class does not exist.");
}

TEST_F(CupsFailures, ASchedulerStoppedWithinAnEnvelopeFailsItsJob) {
  auto port = Port("cups:raw");
  LinePrinter printer(*port);
  envelope::PrintEnvelope(printer, kStandard, kLines);
  // PrintOne cannot be used here, as the stop must fall between its two steps. Writing the
  // envelope has succeeded by now, and the lost scheduler is noticed only when EndJob submits the
  // job.
  cupsd_.Stop();
  const auto start = Clock::now();
  try {
    printer.EndJob();
    FAIL() << "a job without a scheduler";
  } catch (const Failure& f) {
    EXPECT_STREQ(KindText(f.Kind()), "Device unavailable") << "the job could not be created";
    // rfind with position 0 returns 0 only if the reason begins with this text. What follows the
    // colon is the system's own wording and is left open.
    EXPECT_EQ(port->Reason().rfind("scheduler " + cupsd_.Server() + " not reachable: ", 0), 0u) << port->Reason();
  }
  EXPECT_LT(Clock::now() - start, 5s);
}

// Schedulers that cannot be reached: nothing at the address, or something that never answers.
class UnreachableScheduler : public ::testing::Test {
 protected:

  // The server is set before the port is made, and the port has the default timeouts, not the 10 s
  // of CupsQueues::Port. The clock starts after the port is made, so only the attempt to print is
  // timed.
  Outcome OpenWith(const std::string& server) {
    UseServer(server);
    auto port = MakePrinterPort("cups:raw");
    LinePrinter printer(*port);
    const auto start = Clock::now();
    const std::string kind = PrintOne(printer);
    return {kind, port->Reason(), Clock::now() - start};
  }

  test::TempDir temp_;  // the test's own folder, removed with all in it at the end

  const std::filesystem::path dir_ = temp_.Path();
};

// Nothing at the scheduler's address: the system's own reason, and the scheduler named.
TEST_F(UnreachableScheduler, NothingThereIsUnavailableAtOnceForTheSystemsReason) {
  const std::string socket = (dir_ / "no.sock").string();
  struct Case {
    std::string server;
    std::string reason;
  };
  // Two ways of finding nobody: a socket file that was never created, and a loopback TCP port with
  // no listener. Neither leaves anything to wait for, hence the limit of 1 s instead of 5.
  for (const Case& c : {Case{socket, "scheduler " + socket + " not reachable: No such file or directory"},
                        Case{"127.0.0.1:1", "scheduler 127.0.0.1:1 not reachable: Connection refused"}}) {
    SCOPED_TRACE(c.server);
    const Outcome outcome = OpenWith(c.server);
    EXPECT_EQ(outcome.kind, "Device unavailable");
    EXPECT_EQ(outcome.reason, c.reason);
    EXPECT_LT(outcome.took, 1s);
  }
}

TEST_F(UnreachableScheduler, ASchedulerThatNeverAnswersIsUnavailableWithinFiveSeconds) {
  // A socket that takes connections into its queue and never reads a request.
  const std::string path = (dir_ / "mute.sock").string();
  envelope::platform::UniqueFd mute(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The structure starts zeroed and one byte less than its size is copied, so the path stays
  // terminated whatever its length.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(mute.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // Once listening, the kernel completes connections into the backlog without an accept. The
  // client therefore connects and sends its request, and only the wait for an answer can run out.
  ASSERT_EQ(::listen(mute.Get(), 8), 0);
  const Outcome outcome = OpenWith(path);
  EXPECT_EQ(outcome.kind, "Device unavailable");
  EXPECT_EQ(outcome.reason, "scheduler " + path + ": no answer in time");
  // The lower bound shows that the port really waited for an answer; a connection refused at once
  // would also meet the upper bound.
  EXPECT_GE(outcome.took, 3s) << "gave up before its time";
  EXPECT_LT(outcome.took, 5s);
}

// A scheduler that takes requests only up to 4 KB: the job is created, its document refused.
class CupsTransferFailure : public CupsQueues {
 protected:
  // The limit applies to each request: the small one that creates the job passes, the one carrying
  // the document does not.
  CupsTransferFailure() : CupsQueues("LimitRequestBody 4096\n") {}
};

// With SIGPIPE ignored, writing to a connection the scheduler has closed returns an error; by
// default the signal would end the whole test process.
TEST_F(CupsTransferFailure, ARefusedDocumentIsAnIoErrorAndNoJobStaysSpooled) {
  ::signal(SIGPIPE, SIG_IGN);  // as in the program
  auto port = Port("cups:raw");
  LinePrinter printer(*port);
  // 5000 empty lines at two bytes each make about 10,000 bytes, well over the limit of 4096.
  const EnvelopeSettings large = {"PROPORTIONAL", 5000.0f, 40.0f};  // 10 KB of empty lines
  // The kind differs from the other failures because the job already exists here: what goes wrong
  // before a job is created is "Device unavailable", and a document refused afterwards is an I/O
  // error.
  EXPECT_EQ(PrintOne(printer, large), "Device I/O error");
  EXPECT_EQ(port->Reason(), "Request Entity Too Large");
  printer.PrinterClose();
  EXPECT_FALSE(raw_.WaitForConnections(1, 500ms)) << "part of the job was printed";
  // The job was created before its document was refused, so an empty list means that it was also
  // taken off the queue again.
  EXPECT_EQ(PendingJobs(), "") << "a job was left in the queue";
}

}  // namespace
}  // namespace envelope::test
