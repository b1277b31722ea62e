// A run of envelopes as every program has it: each envelope its job and its job boundary, the
// printer closed when asked, the end-of-run lines on standard error after the program's name,
// the paper the printer is given, and an LPT1 that can never print refused before the first.
#include "job/envelope_run.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "fake_printer_port.hpp"
#include "job/print_job.hpp"
#include "pcl_job_pieces.hpp"
#include "services/failure.hpp"
#include "temp_dir.hpp"

namespace envelope {
namespace {

const EnvelopeSettings kStandard = {"PROPORTIONAL", 12.0f, 40.0f};
const AddressLines kOther = {"Ms Ada Quill", "Flat 9", "12 Lantern Row", "Oldport", "West March"};

// Counts the job boundaries and the idle calls, and has something to say at the end.
class RunPort : public test::FakePrinterPort {
 public:
  Status EndJob() override {
    ++jobs;
    bytesAtJobEnd.push_back(bytes.size());
    return Status::Ok;
  }
  Status Idle() override {
    ++idles;
    return Status::Ok;
  }
  std::string EndOfRunReport() const override { return report; }

  int jobs = 0;
  int idles = 0;
  std::vector<std::size_t> bytesAtJobEnd;
  std::string report;
};

TEST(EnvelopeRun, EachEnvelopeIsOneJobOfThePrintJobsBytes) {
  RunPort port;
  EnvelopeRun run(port);
  run.Check();
  run.Print(kStandard, test::kAddress);
  run.Print(kStandard, kOther);
  run.Idle();
  const std::string first = test::JobBytes("PROPORTIONAL", 12.0f, 40.0f, test::kAddress);
  const std::string second = test::JobBytes("PROPORTIONAL", 12.0f, 40.0f, kOther);
  EXPECT_EQ(port.bytes, first + second);
  EXPECT_EQ(port.jobs, 2);
  EXPECT_EQ(port.bytesAtJobEnd, (std::vector<std::size_t>{first.size(), first.size() + second.size()}))
      << "each boundary right after its envelope's last byte";
  EXPECT_EQ(port.idles, 1);
  EXPECT_EQ(port.openCount, 1) << "one open for the run";
  run.Close();
  EXPECT_FALSE(port.isOpen);
  run.Print(kStandard, kOther);
  EXPECT_EQ(port.openCount, 2) << "the next envelope after a close opens the printer again";
}

TEST(EnvelopeRun, SaysWhereTheEnvelopesWent) {
  RunPort port;
  EXPECT_EQ(EnvelopeRun(port).Destination(), "the printer");
  port.description = "socket://printer.example:9100";
  EXPECT_EQ(EnvelopeRun(port).Destination(), "socket://printer.example:9100");
}

// The end-of-run lines through the programs' one path to standard error.
TEST(EnvelopeRun, EndOfRunLinesGoToStandardErrorAfterTheProgramsName) {
  test::TempDir dir;
  const std::string file = (dir / "err").string();
  RunPort port;
  port.report = "2 jobs wait on the paused queue office\nenvelope 1 line 2 is \x1b]0;clipped\x07\n";
  const int saved = ::dup(STDERR_FILENO);
  const int err = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(saved, 0);
  ASSERT_GE(err, 0);
  ::dup2(err, STDERR_FILENO);
  ::close(err);
  EnvelopeRun(port).SayEndOfRun();
  port.report.clear();
  EnvelopeRun(port).SayEndOfRun();
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  EXPECT_EQ(test::ReadFile(file),
            "envelope: 2 jobs wait on the paused queue office\n"
            "envelope: envelope 1 line 2 is ?]0;clipped?\n")
      << "one line each, printable; nothing when the printer has nothing to say";
}

TEST(EnvelopeRun, ThePaperIsTheSpoolingPrintersMedia) {
  const struct {
    const char* lpt1;
    const char* paper;
  } cases[] = {
      {"pdf:/tmp/run.pdf?media=com10", "com10"},
      {"cups:office?format=pcl&media=a4", "a4"},
      {"cups:office", ""},
      {"pdf:/tmp/run.pdf", ""},
      {"socket://127.0.0.1:9", ""},
      {"/dev/null", ""},
      {nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lpt1 == nullptr ? "unset" : c.lpt1);
    EXPECT_EQ(EnvelopeRun(c.lpt1).Paper(), c.paper);
  }
}

TEST(EnvelopeRun, AnLpt1ThatCanNeverPrintIsRefusedAtTheCheck) {
  for (const char* lpt1 : {"gopher://printer", "pdf:/tmp/run.pdf?media=tabloid", "file:"}) {
    SCOPED_TRACE(lpt1);
    EnvelopeRun run(lpt1);
    try {
      run.Check();
      ADD_FAILURE() << "no failure";
    } catch (const Failure& f) {
      EXPECT_EQ(f.Kind(), FailureKind::DeviceUnavailable);
    }
  }
  EXPECT_NO_THROW(EnvelopeRun("file:/tmp/run.prn").Check());
}

}  // namespace
}  // namespace envelope
