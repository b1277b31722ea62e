// A driverless IPP printer on the loopback interface: ippeveprinter (Debian package
// cups-ipp-utils), announced by the test's own DNS-SD responder. It keeps every document it is
// sent in its spool folder, named JOBID-DOCUMENTNAME.EXT. Started and stopped by the test.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "private_dns_sd.hpp"

namespace envelope::test {

struct DriverlessPrinterOptions {
  // The DNS-SD service name; empty: one of its own for this printer ("envelope-test-PID-N").
  std::string name;
  // The document formats it takes (its -f list); empty: ippeveprinter's own list.
  std::vector<std::string> formats = {"application/pdf", "image/pwg-raster"};
  // A program run for each document (its -c): the job is aborted when it fails, and what it
  // writes as "STATE: +REASON" lines becomes the printer's state. /bin/true completes each job
  // at once; with none (empty) ippeveprinter lets each job take several seconds.
  std::string command = "/bin/true";
  // It wants a user name and password for every job (its -A).
  bool authentication = false;
};

class DriverlessPrinter {
 public:
  DriverlessPrinter(const PrivateDnsSd& dnsSd, DriverlessPrinterOptions options = {});
  ~DriverlessPrinter();  // stops the printer and removes its folder
  DriverlessPrinter(const DriverlessPrinter&) = delete;
  DriverlessPrinter& operator=(const DriverlessPrinter&) = delete;

  // Starts the printer and waits until it takes connections (at most 10 s).
  ::testing::AssertionResult Start();
  // Waits until the DNS-SD responder lists the printer by its name (at most 20 s).
  ::testing::AssertionResult WaitUntilAnnounced() const;
  void Stop();
  bool Running() const { return pid_ > 0; }

  const std::string& Name() const { return options_.name; }
  int Port() const { return port_; }
  std::string Uri() const;  // "ipp://127.0.0.1:PORT/ipp/print"
  // DBUS_SYSTEM_BUS_ADDRESS of its responder, for the programs the test runs.
  std::map<std::string, std::optional<std::string>> ClientEnvironment() const { return dnsSd_.ClientEnvironment(); }

  // The documents it has been sent so far, oldest job first. A document is whole once its job
  // has ended.
  std::vector<std::filesystem::path> Documents() const;
  // The state of each job it knows, oldest first, as it tells them ("completed", "aborted").
  std::vector<std::string> JobStates() const;
  // Waits until it holds `count` documents whose jobs have ended (at most `limit`).
  ::testing::AssertionResult WaitForDocuments(std::size_t count,
                                              std::chrono::milliseconds limit = std::chrono::seconds(20)) const;
  // Its log (every request and job), for failure messages and the checks of what it was asked.
  std::string ReadLog() const;

 private:
  const PrivateDnsSd& dnsSd_;
  DriverlessPrinterOptions options_;
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace envelope::test
