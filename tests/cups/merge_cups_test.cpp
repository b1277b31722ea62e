// envelope-merge through a CUPS scheduler of the test's own: one job per envelope reaches the
// printer behind the queue, each the interactive program's job for that address.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "appsocket_listener.hpp"
#include "e2e.hpp"
#include "private_cupsd.hpp"
#include "robustness_steps.hpp"

namespace envelope::test {
namespace {

using namespace std::chrono_literals;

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
  envelope::test::DetachedOptions options;
  options.argv = {ENVELOPE_MERGE_BINARY, "club.csv"};
  options.workingDirectory = dir.Path();
  for (const auto& [name, value] : cupsd.ClientEnvironment()) {
    if (value) options.environment[name] = *value;
  }
  options.environment["LPT1"] = "cups:office";
  options.stderrFile = dir / "stderr.txt";
  options.timeout = envelope::test::Duration{20000};
  ASSERT_EQ(envelope::test::RunDetached(options).end, envelope::test::Exited(0)) << envelope::test::ReadFile(dir / "stderr.txt") << cupsd.ReadLog();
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
