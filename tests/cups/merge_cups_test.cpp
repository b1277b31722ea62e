// envelope-merge and the program through a CUPS scheduler of the test's own: one job per
// envelope reaches the printer behind the queue, each the interactive program's job for that
// address, and a queue costs the libraries its printer needs.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include "appsocket_listener.hpp"
#include "e2e.hpp"
#include "private_cupsd.hpp"
#include "robustness_steps.hpp"

namespace envelope::test {
namespace {

using namespace std::chrono_literals;

// envelope-merge run on club.csv in `dir` against the scheduler, with `environment` added.
envelope::test::DetachedEnd RunMerge(const PrivateCupsd& cupsd, const envelope::test::TempDir& dir, const std::string& lpt1,
                        const std::map<std::string, std::string>& environment = {}) {
  envelope::test::DetachedOptions options;
  options.argv = {ENVELOPE_MERGE_BINARY, "club.csv"};
  options.workingDirectory = dir.Path();
  for (const auto& [name, value] : cupsd.ClientEnvironment()) {
    if (value) options.environment[name] = *value;
  }
  for (const auto& [name, value] : environment) options.environment[name] = value;
  options.environment["LPT1"] = lpt1;
  options.stderrFile = dir / "stderr.txt";
  options.timeout = envelope::test::Duration{20000};
  return envelope::test::RunDetached(options);
}

// What the dynamic loader loaded for a run (LD_DEBUG=files wrote it to `prefix`.PID).
std::string LoaderTrace(const envelope::test::TempDir& dir, const std::string& prefix) {
  std::string trace;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    if (entry.path().filename().string().rfind(prefix + ".", 0) == 0) trace += envelope::test::ReadFile(entry.path());
  }
  return trace;
}

// The interactive program, keys from a file: a queue that takes PCL costs the libraries of
// libcups alone; cairo comes only with a queue that takes PDF, and only then.
TEST(ProgramThroughCups, OnlyAQueueThatTakesPdfLoadsTheDrawing) {
  PrivateCupsd cupsd;
  AppSocketListener rawPrinter;
  AppSocketListener pdfPrinter;
  ASSERT_TRUE(cupsd.Start());
  ASSERT_TRUE(cupsd.AddRawQueue("office", rawPrinter.DeviceUri()));
  ASSERT_TRUE(cupsd.AddPdfQueue("pdfq", pdfPrinter.DeviceUri()));
  struct Case {
    const char* lpt1;
    bool drawing;
  };
  for (const Case& c : {Case{"cups:office", false}, Case{"cups:pdfq", true}}) {
    SCOPED_TRACE(c.lpt1);
    envelope::test::TempDir dir;
    dir.Write("ENV.DAT", std::string(envelope::test::kStandardSettings));
    dir.Write("keys", "Order Desk\rBox 42\rRivertown\r\r\ryn");
    envelope::test::DetachedOptions options;
    options.argv = {ENVELOPE_BINARY};
    options.workingDirectory = dir.Path();
    for (const auto& [name, value] : cupsd.ClientEnvironment()) {
      if (value) options.environment[name] = *value;
    }
    options.environment["LPT1"] = c.lpt1;
    options.environment["LD_DEBUG"] = "files";
    options.environment["LD_DEBUG_OUTPUT"] = (dir / "ld").string();
    options.stdinFile = dir / "keys";
    options.stderrFile = dir / "stderr.txt";
    options.timeout = envelope::test::Duration{20000};
    ASSERT_EQ(envelope::test::RunDetached(options).end, envelope::test::Exited(0)) << envelope::test::ReadFile(dir / "stderr.txt") << cupsd.ReadLog();
    const std::string trace = LoaderTrace(dir, "ld");
    EXPECT_NE(trace.find("envelope-cups.so"), std::string::npos) << trace;
    EXPECT_NE(trace.find("libcups.so"), std::string::npos);
    for (const char* drawing : {"libcairo.so", "libfontconfig.so", "libfreetype.so", "envelope-spooling.so"}) {
      EXPECT_EQ(trace.find(drawing) != std::string::npos, c.drawing) << drawing;
    }
  }
  EXPECT_TRUE(rawPrinter.WaitForConnections(1, 10s)) << cupsd.ReadLog();
  EXPECT_TRUE(pdfPrinter.WaitForConnections(1, 20s)) << cupsd.ReadLog();
  cupsd.Stop();
}

TEST(MergeThroughCups, EachEnvelopeIsAJobOfItsOwnWithTheProgramsBytes) {
  PrivateCupsd cupsd;
  AppSocketListener printer;
  ASSERT_TRUE(cupsd.Start());
  ASSERT_TRUE(cupsd.AddRawQueue("office", printer.DeviceUri()));
  envelope::test::TempDir dir;
  dir.Write("ENV.DAT", std::string(envelope::test::kStandardSettings));
  dir.Write("club.csv",
            "Name,Street,City,ZIP\n"
            "Order Desk,Box 42,Rivertown,1234\n"
            "Ms Ada Quill,\"Flat 9, 12 Lantern Row\",Oldport,5678\n");
  ASSERT_EQ(RunMerge(cupsd, dir, "cups:office").end, envelope::test::Exited(0)) << envelope::test::ReadFile(dir / "stderr.txt") << cupsd.ReadLog();
  // The jobs the queue holds for them, then the summary.
  EXPECT_EQ(envelope::test::ReadFile(dir / "stderr.txt"),
            "envelope-merge: 2 envelopes sent to office (jobs office-1 to office-2)\n"
            "envelope-merge: 2 envelopes printed to cups:office\n");
  ASSERT_TRUE(printer.WaitForConnections(2, 10s)) << cupsd.ReadLog();
  const auto jobs = printer.Connections();
  EXPECT_EQ(jobs[0].bytes, envelope::test::StandardJob({"Order Desk", "Box 42", "Rivertown 1234", "", ""}));
  EXPECT_EQ(jobs[1].bytes, envelope::test::StandardJob({"Ms Ada Quill", "Flat 9, 12 Lantern Row", "Oldport 5678", "", ""}));
  cupsd.Stop();
}

}  // namespace
}  // namespace envelope::test
