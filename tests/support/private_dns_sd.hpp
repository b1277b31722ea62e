// A DNS-SD responder of the test's own, on the loopback interface only: a dbus-daemon with its
// own configuration and socket in a scratch folder, and an avahi-daemon on that bus that
// announces and browses on lo alone. The system's buses and daemons are never touched: the
// responder keeps its pid file and socket in a folder of its own (a private mount of /run
// seen by it alone), and clients reach it through DBUS_SYSTEM_BUS_ADDRESS. Needs root (the
// private mount); Start says so otherwise.
//
// Responders on one loopback interface claim the same address records and rename their hosts
// without end, and tests on this machine run side by side; so the responder, and everything the
// test does meanwhile, gets a loopback interface of its own: from its construction to its
// destruction the test's thread is in a network namespace of its own (loopback only, up), and
// so is every process and socket the thread starts or opens in that time (the printer, the
// scheduler, the program under test, the listeners). The destructor puts the thread back.
// Make it before the other fixtures of the test. Needs root.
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
  std::string networkProblem_;  // why the namespace of its own could not be made (before the next)
  int originalNetwork_ = -1;    // the thread's network namespace before, to go back to
  pid_t bus_ = -1;
  pid_t avahi_ = -1;
};

}  // namespace envelope::test
