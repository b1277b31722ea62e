// The tests' driverless printer itself: announced by the private DNS-SD responder, it takes a
// PDF job directly and through a scheduler's driverless queue, and keeps what it was sent.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "child_process.hpp"
#include "driverless_printer.hpp"
#include "private_cupsd.hpp"
#include "private_dns_sd.hpp"

namespace envelope::test {
namespace {

using envelope::test::DriverlessPrinter;
using envelope::test::PrivateDnsSd;

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DriverlessPrinterFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dnsSd_.Start());
    ASSERT_TRUE(printer_.Start());
  }

  PrivateDnsSd dnsSd_;
  DriverlessPrinter printer_{dnsSd_};
};

TEST_F(DriverlessPrinterFixture, IsAnnouncedAndKeepsTheDocumentOfAJobSentThroughADriverlessQueue) {
  ASSERT_TRUE(printer_.WaitUntilAnnounced());
  PrivateCupsd cupsd;
  ASSERT_TRUE(cupsd.Start());
  ASSERT_TRUE(cupsd.AddEverywhereQueue("desk", printer_.Uri())) << printer_.ReadLog();
  const std::filesystem::path pdf = "/usr/share/cups/data/form_english.pdf";
  ASSERT_TRUE(std::filesystem::exists(pdf));
  ASSERT_TRUE(cupsd.Admin({"lp", "-d", "desk", pdf.string()}));
  ASSERT_TRUE(printer_.WaitForDocuments(1, std::chrono::seconds(30))) << cupsd.ReadLog();
  const auto documents = printer_.Documents();
  ASSERT_EQ(documents.size(), 1u);
  EXPECT_EQ(ReadAll(documents[0]).substr(0, 5), "%PDF-") << documents[0];
  EXPECT_EQ(printer_.JobStates(), std::vector<std::string>{"completed"});
}

}  // namespace
}  // namespace envelope::test
