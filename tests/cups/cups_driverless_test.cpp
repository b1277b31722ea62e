// The cups: printer in front of a driverless printer (a queue of the scheduler made from what
// the printer says of itself): PCL asked for where the printer takes none is refused before any
// job.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "driverless_printer.hpp"
#include "e2e.hpp"
#include "private_cupsd.hpp"
#include "private_dns_sd.hpp"

namespace envelope::test {
namespace {

using envelope::test::DriverlessPrinter;
using envelope::test::DriverlessPrinterOptions;
using envelope::test::PrivateDnsSd;
using namespace std::chrono_literals;

struct MergeRun {
  envelope::test::DetachedEnd end;
  std::string standardError;
};

class DriverlessQueue : public ::testing::Test {
 protected:
  void Start(DriverlessPrinterOptions options = {}) {
    printer_.emplace(dnsSd_, std::move(options));
    ASSERT_TRUE(dnsSd_.Start());
    ASSERT_TRUE(printer_->Start());
    ASSERT_TRUE(printer_->WaitUntilAnnounced());
    ASSERT_TRUE(cupsd_.Start());
    ASSERT_TRUE(cupsd_.AddEverywhereQueue("desk", printer_->Uri())) << printer_->ReadLog();
  }

  // envelope-merge of one address to `lpt1`.
  MergeRun Merge(const std::string& lpt1) {
    dir_.Write("ENV.DAT", std::string(envelope::test::kStandardSettings));
    dir_.Write("club.csv", "Name,Street,City,ZIP\nOrder Desk,Box 42,Rivertown,1234\n");
    envelope::test::DetachedOptions options;
    options.argv = {ENVELOPE_MERGE_BINARY, "club.csv"};
    options.workingDirectory = dir_.Path();
    for (const auto& [name, value] : cupsd_.ClientEnvironment()) {
      if (value) options.environment[name] = *value;
    }
    options.environment["LPT1"] = lpt1;
    options.stderrFile = dir_ / "stderr.txt";
    options.timeout = envelope::test::Duration{30000};
    const envelope::test::DetachedEnd end = envelope::test::RunDetached(options);
    return {end, envelope::test::ReadFile(dir_ / "stderr.txt")};
  }

  PrivateDnsSd dnsSd_;
  std::optional<DriverlessPrinter> printer_;
  PrivateCupsd cupsd_;
  envelope::test::TempDir dir_;
};

// The printer takes PDF and raster: PCL asked for is refused before the first envelope, and
// nothing reaches the scheduler or the printer; left to the program, the envelope goes as PDF.
TEST_F(DriverlessQueue, PclIsRefusedWhereThePrinterListsNone) {
  Start();
  const MergeRun refused = Merge("cups:desk?format=pcl");
  EXPECT_EQ(refused.end.end, envelope::test::Exited(1)) << refused.standardError;
  EXPECT_NE(refused.standardError.find("format=pcl: the printer of desk takes no PCL (it takes "), std::string::npos)
      << refused.standardError;
  EXPECT_NE(refused.standardError.find("application/pdf"), std::string::npos) << refused.standardError;
  EXPECT_TRUE(cupsd_.JobControlFiles().empty()) << "a job was made";
  EXPECT_TRUE(printer_->Documents().empty()) << "the printer was sent a document";

  const MergeRun printed = Merge("cups:desk");
  ASSERT_EQ(printed.end.end, envelope::test::Exited(0)) << printed.standardError << cupsd_.ReadLog();
  ASSERT_TRUE(printer_->WaitForDocuments(1, 30s)) << cupsd_.ReadLog();
  EXPECT_EQ(printer_->Documents().size(), 1u);
}

}  // namespace
}  // namespace envelope::test
