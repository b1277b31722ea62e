// envelope --printers and envelope-merge --printers: one line for each LPT1 value that would
// print here, with what it is, from a private scheduler with a raw queue and a PDF printer's
// queue, and a driverless printer announced by the test's own DNS-SD responder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "appsocket_listener.hpp"
#include "driverless_printer.hpp"
#include "e2e.hpp"
#include "platform/printer/printer_port_factory.hpp"
#include "platform/printer/printers_here.hpp"
#include "private_cupsd.hpp"
#include "private_dns_sd.hpp"

namespace envelope::test {
namespace {

using Clock = std::chrono::steady_clock;

struct Listing {
  ProcessEnd end;
  std::vector<std::string> lines;
  std::string err;
  Clock::duration took;
};

Listing ListPrinters(const char* program, const std::map<std::string, std::string>& environment) {
  TempDir dir;
  DetachedOptions options;
  options.argv = {program, "--printers"};
  options.workingDirectory = dir.Path();
  options.environment = environment;
  options.environment["HOME"] = dir.Path().string();
  options.stdoutFile = dir / "out.txt";
  options.stderrFile = dir / "err.txt";
  options.timeout = Duration{20000};
  const auto start = Clock::now();
  Listing listing{RunDetached(options).end, {}, ReadFile(dir / "err.txt"), {}};
  listing.took = Clock::now() - start;
  std::istringstream out(ReadFile(dir / "out.txt"));
  for (std::string line; std::getline(out, line);) listing.lines.push_back(line);
  return listing;
}

// The line for `value`, its blanks after the value squeezed to one; empty when there is none.
std::string LineFor(const Listing& listing, const std::string& value) {
  for (const std::string& line : listing.lines) {
    if (line.rfind(value + " ", 0) != 0) continue;
    return value + " " + line.substr(line.find_first_not_of(' ', value.size()));
  }
  return {};
}

std::string All(const Listing& listing) {
  std::string text;
  for (const auto& line : listing.lines) text += line + "\n";
  return text + listing.err;
}

TEST(PrintersListing, EveryQueueAndDriverlessPrinterWithWhatItIsFromBothPrograms) {
  PrivateDnsSd dnsSd;
  ASSERT_TRUE(dnsSd.Start());
  DriverlessPrinter printer(dnsSd);
  ASSERT_TRUE(printer.Start());
  ASSERT_TRUE(printer.WaitUntilAnnounced());
  PrivateCupsd cupsd;
  AppSocketListener raw, pdf;
  ASSERT_TRUE(cupsd.Start());
  ASSERT_TRUE(cupsd.AddRawQueue("raw", raw.DeviceUri()));
  ASSERT_TRUE(cupsd.AddPdfQueue("pdfq", pdf.DeviceUri()));
  ASSERT_TRUE(cupsd.Admin({"lpadmin", "-d", "raw"}));
  std::map<std::string, std::string> environment;
  for (const auto& [name, value] : cupsd.ClientEnvironment()) {
    if (value) environment[name] = *value;
  }
  environment["DBUS_SYSTEM_BUS_ADDRESS"] = dnsSd.BusAddress();

  for (const char* program : {ENVELOPE_BINARY, ENVELOPE_MERGE_BINARY}) {
    SCOPED_TRACE(program);
    const Listing listing = ListPrinters(program, environment);
    ASSERT_EQ(listing.end, Exited(0)) << All(listing);
    EXPECT_EQ(LineFor(listing, "cups:raw"), "cups:raw CUPS queue, raw: the PCL as it is, the default destination (cups:)")
        << All(listing);
    EXPECT_EQ(LineFor(listing, "cups:pdfq"), "cups:pdfq CUPS queue, PDF (PDF Test Printer)") << All(listing);
    // The printer by its DNS-SD name, which prints as LPT1 as it is, with its address and paper.
    const std::string service = "ipps://" + printer.Name() + "._ipps._tcp.local/";
    const std::string line = LineFor(listing, service);
    EXPECT_EQ(line.substr(0, line.find(" at ")), service + " driverless printer \"" + printer.Name() + "\" (Example Printer)")
        << All(listing);
    EXPECT_NE(line.find(":" + std::to_string(printer.Port()) + "/ipp/print, envelopes: com10 dl"), std::string::npos) << line;
    // Through the scheduler by the name libcups gives it (its blanks and dashes as '_').
    std::string name = printer.Name();
    std::replace(name.begin(), name.end(), '-', '_');
    EXPECT_EQ(LineFor(listing, "cups:" + name), "cups:" + name + " the same printer through the scheduler") << All(listing);
    EXPECT_EQ(listing.lines.size(), std::set<std::string>(listing.lines.begin(), listing.lines.end()).size())
        << "each value once:\n" << All(listing);
    EXPECT_EQ(listing.err, "");
    // A browse of about a second, then a question to each printer found.
    EXPECT_LT(listing.took, std::chrono::seconds(6)) << All(listing);
  }
}

TEST(PrintersListing, NothingFoundIsStillStatusZeroAndSaysWhereToRead) {
  if (!envelope::platform::PrinterDeviceFiles(envelope::platform::kPrinterDeviceFolders,
                                              envelope::platform::DefaultPrinterDevices())
           .empty()) {
    GTEST_SKIP() << "this machine has printer device files";
  }
  TempDir dir;
  const Listing listing = ListPrinters(ENVELOPE_BINARY, {{"CUPS_SERVER", (dir / "none.sock").string()},
                                                         {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + (dir / "no-bus").string()}});
  EXPECT_EQ(listing.end, Exited(0));
  EXPECT_EQ(All(listing), "no printer found; see README\n");
  EXPECT_LT(listing.took, std::chrono::seconds(3));
}

}  // namespace
}  // namespace envelope::test
