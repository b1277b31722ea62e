// A CUPS scheduler of the test's own: its configuration, spool, logs and socket in a scratch
// folder, started in the foreground and stopped by its process id. The system's scheduler is
// never touched. Works as root (the scheduler then runs its filters and backends as lp) and as
// any other user.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "child_process.hpp"

namespace envelope::test {

// What a command printed and how it ended.
struct CommandResult {
  int status = -1;  // exit status; -1 when it did not exit normally
  std::string output;
};

class PrivateCupsd {
 public:
  // `extraConfiguration`: more cupsd.conf lines, e.g. a request size limit.
  explicit PrivateCupsd(std::string extraConfiguration = "");
  ~PrivateCupsd();  // stops the scheduler and removes the folder
  PrivateCupsd(const PrivateCupsd&) = delete;
  PrivateCupsd& operator=(const PrivateCupsd&) = delete;

  // Starts the scheduler and waits until its socket takes connections (at most 10 s).
  ::testing::AssertionResult Start();
  // Stops it (SIGTERM, SIGKILL after 5 s) and waits for its end. Nothing when not running.
  void Stop();
  bool Running() const { return pid_ > 0; }
  // Sends the scheduler a signal (SIGSTOP, SIGCONT) while it runs.
  void Signal(int signal) const;

  // The environment a client of this scheduler needs: CUPS_SERVER, and a HOME and a client
  // configuration folder of its own so that no lpoptions or client.conf of the machine counts.
  std::map<std::string, std::optional<std::string>> ClientEnvironment() const;
  std::string Server() const { return (dir_ / "cups.sock").string(); }
  std::string TcpServer() const { return "127.0.0.1:" + std::to_string(tcpPort_); }  // the same over TCP
  std::filesystem::path RequestRoot() const { return dir_ / "spool"; }
  std::filesystem::path Dir() const { return dir_; }

  // Runs a CUPS client program (lpadmin, lpstat, cupsreject, ...) against this scheduler.
  CommandResult Run(const std::vector<std::string>& argv) const;
  // Adds a raw queue, and a queue whose printer takes PDF, sending to `deviceUri`.
  ::testing::AssertionResult AddRawQueue(const std::string& name, const std::string& deviceUri) const;
  ::testing::AssertionResult AddPdfQueue(const std::string& name, const std::string& deviceUri) const;
  // A queue for a driverless IPP printer, made from what the printer says it takes (as an
  // administrator makes one with `lpadmin -m everywhere`).
  ::testing::AssertionResult AddEverywhereQueue(const std::string& name, const std::string& printerUri) const;
  // The same printer under another make and model and with an IEEE 1284 device id ("" for none).
  ::testing::AssertionResult AddPdfQueueAs(const std::string& name, const std::string& deviceUri,
                                           const std::string& makeAndModel, const std::string& deviceId) const;
  // Runs a client program and succeeds when it exits with 0.
  ::testing::AssertionResult Admin(const std::vector<std::string>& argv) const;

  // Every job control file (c*) in the spool: the attributes of each job.
  std::vector<std::string> JobControlFiles() const;
  // Waits (at most `timeout`) until the spool holds at least `count` job control files: the
  // scheduler writes a job's file a little after the job has reached its printer.
  ::testing::AssertionResult WaitForJobControlFiles(std::size_t count, std::chrono::milliseconds timeout) const;
  // The size of the request the scheduler is receiving (kept in the spool as it arrives); 0
  // when none is.
  std::uintmax_t RequestBeingReceived() const;
  // The scheduler's own output and its error log, for failure messages.
  std::string ReadLog() const;

 private:
  void WriteConfiguration() const;

  std::filesystem::path dir_;
  std::string extraConfiguration_;
  pid_t pid_ = -1;
  int tcpPort_ = 0;
};

// What the program says of its queue "raw" under the password policies ("password",
// "tls-password") of this scheduler.
inline constexpr const char* kPasswordWanted =
    "the queue wants a password, and this program asks for none: print where the scheduler knows you without one "
    "(its local socket, or localhost with its local certificate), name a user it lets print with CUPS_USER=NAME, or "
    "set the queue up without a password (lpadmin -p raw -o printer-op-policy=default)";


}  // namespace envelope::test
