// A DNS-SD responder of the test's own, on the loopback interface only: a dbus-daemon with its
// own configuration and socket in a scratch folder, and an avahi-daemon on that bus that
// announces and browses on lo alone. The system's buses and daemons are never touched: the
// responder keeps its pid file and socket in a folder of its own (a private mount of /run
// seen by it alone), and clients reach it through DBUS_SYSTEM_BUS_ADDRESS. Needs root (the
// private mount); Start says so otherwise.
//
// Several of them may run at once on one machine (tests in parallel): they share the loopback
// interface's multicast, so each sees what the others announce; tests tell their printers
// apart by name.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace envelope::test {

class PrivateDnsSd {
 public:
  PrivateDnsSd();
  ~PrivateDnsSd();  // stops both daemons and removes the folder
  PrivateDnsSd(const PrivateDnsSd&) = delete;
  PrivateDnsSd& operator=(const PrivateDnsSd&) = delete;

  // Starts the bus and the responder and waits until the responder is on the bus (at most 10 s).
  ::testing::AssertionResult Start();
  void Stop();
  bool Running() const { return avahi_ > 0; }

  // "unix:path=DIR/bus": what DBUS_SYSTEM_BUS_ADDRESS must be for a client of this responder.
  std::string BusAddress() const;
  // DBUS_SYSTEM_BUS_ADDRESS for the programs the test runs.
  std::map<std::string, std::optional<std::string>> ClientEnvironment() const;
  std::filesystem::path Dir() const { return dir_; }
  // Both daemons' output, for failure messages.
  std::string ReadLog() const;

 private:
  std::filesystem::path dir_;
  pid_t bus_ = -1;
  pid_t avahi_ = -1;
};

}  // namespace envelope::test
