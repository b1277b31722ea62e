// The interactive program printing to a driverless printer itself: the envelope is the
// printer's completed job by the time the program asks " Another Envelope Y/N ", and a job the
// printer aborts ends on the failure screen with the printer's own words on standard error.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "driverless_printer.hpp"
#include "e2e.hpp"
#include "pdf_words.hpp"
#include "private_dns_sd.hpp"
#include "program_on_terminal.hpp"

namespace envelope::test {
namespace {

using namespace std::chrono_literals;

const AddressText kAddress = {"Order Desk", "Box 42", "7 Main Street", "Rivertown", "North Region"};
constexpr std::string_view kFailureMessage = "************ Data file ENV.DAT not in current directory ************";

class IppDialogue : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dnsSd_.Start()); }

  void StartProgram(const DriverlessPrinter& printer) {
    program_.Options().environment["LPT1"] = printer.Uri() + "?media=com10";
    program_.Options().environment["CUPS_SERVER"] = (program_.Dir() / "no-scheduler.sock").string();
    for (const auto& [name, value] : dnsSd_.ClientEnvironment()) program_.Options().environment[name] = *value;
    program_.Options().stderrFile = program_.Dir() / "stderr.txt";
    program_.Dir().Write("ENV.DAT", ReadFile(std::filesystem::path(ENVELOPE_SOURCE_DIR) / "examples/com10/ENV.DAT"));
    ASSERT_TRUE(program_.StartAtFirstPrompt());
    std::string keys;
    for (const auto& line : kAddress) keys += line + "\r";
    program_.Session().Send(keys);
    ASSERT_TRUE(program_.Session().WaitForText(18, 5, "OK to Print Y/N"));
    ASSERT_TRUE(program_.Session().WaitForQuiet());
    program_.Session().Send("y");
  }
  std::string StandardError() const { return ReadFile(program_.Dir() / "stderr.txt"); }

  PrivateDnsSd dnsSd_;
  ProgramOnTerminal program_;
};

TEST_F(IppDialogue, TheEnvelopeIsPrintedBeforeTheNextOneIsAskedFor) {
  DriverlessPrinter printer(dnsSd_);
  ASSERT_TRUE(printer.Start());
  StartProgram(printer);
  ASSERT_TRUE(program_.Session().WaitForText(12, 29, " Another Envelope Y/N ")) << StandardError();
  // The printer has ended the job by then: the program waited for it.
  EXPECT_EQ(printer.JobStates(), std::vector<std::string>{"completed"});
  ASSERT_EQ(printer.Documents().size(), 1u);
  const pdf_words::Document pdf = pdf_words::ReadWords(printer.Documents()[0].string());
  EXPECT_NE(pdf.Find("Rivertown", 1), nullptr);
  program_.Session().Send("n");
  EXPECT_EQ(program_.Session().WaitForExit(), Exited(0));
  EXPECT_EQ(StandardError(), "envelope: 1 envelope printed by " + printer.Uri() + " (job 1)\n");
}

TEST_F(IppDialogue, AJobThePrinterAbortsEndsOnTheFailureScreenInThePrintersWords) {
  TempDir dir;
  const auto script = dir.Write("jam.sh", "#!/bin/sh\necho 'STATE: +media-jam-error' >&2\necho 'ERROR: Jammed' >&2\nexit 1\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all | std::filesystem::perms::others_read |
                                           std::filesystem::perms::others_exec | std::filesystem::perms::group_read |
                                           std::filesystem::perms::group_exec);
  DriverlessPrinterOptions options;
  options.command = script.string();
  DriverlessPrinter printer(dnsSd_, options);
  ASSERT_TRUE(printer.Start());
  StartProgram(printer);
  ASSERT_TRUE(program_.Session().WaitForText(11, 5, kFailureMessage, 10000ms)) << StandardError();
  EXPECT_EQ(HitAnyKey(program_.Session()), Exited(1));
  EXPECT_EQ(StandardError(), "envelope: printer " + printer.Uri() + ": Device fault: job 1 aborted by the "
                             "printer: Jammed (aborted-by-system); printer: Idle. (media-jam-report)\n");
}

}  // namespace
}  // namespace envelope::test
