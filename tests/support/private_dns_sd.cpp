#include "private_dns_sd.hpp"

#include <fcntl.h>
#include <sched.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "child_process.hpp"
#include "network_of_its_own.hpp"
#include "platform/unique_fd.hpp"

namespace envelope::test {
namespace {

namespace fs = std::filesystem;
using envelope::platform::UniqueFd;
using namespace std::chrono_literals;

void WriteText(const fs::path& file, const std::string& text) {
  std::ofstream out(file);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A system bus of its own: anyone may own any name and send anything (only the test's daemons
// and programs ever connect to it).
std::string BusConfiguration(const fs::path& socket) {
  return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
         "<busconfig>\n  <type>system</type>\n  <listen>unix:path=" +
         socket.string() +
         "</listen>\n  <auth>EXTERNAL</auth>\n"
         "  <policy context=\"default\">\n    <allow user=\"*\"/>\n    <allow own=\"*\"/>\n"
         "    <allow send_destination=\"*\"/>\n    <allow receive_sender=\"*\"/>\n  </policy>\n</busconfig>\n";
}

// mDNS on lo over IPv4 only, under a host name of the test's own (never the machine's); no
// wide-area lookups, nothing announced but what is asked for.
std::string AvahiConfiguration(const std::string& hostName) {
  return "[server]\nhost-name=" + hostName + "\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=lo\nenable-dbus=yes\n"
    "ratelimit-interval-usec=1000000\nratelimit-burst=1000\n"
    "[wide-area]\nenable-wide-area=no\n"
    "[publish]\npublish-hinfo=no\npublish-workstation=no\npublish-aaaa-on-ipv4=no\n"
    "[reflector]\n[rlimits]\n";
}

}  // namespace

PrivateDnsSd::PrivateDnsSd() : originalNetwork_(EnterNetworkOfItsOwn(networkProblem_)) {
  char pattern[] = "/tmp/envelope-dnssd-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
  dir_ = pattern;
  ::chmod(dir_.c_str(), 0755);
  fs::create_directories(dir_ / "run" / "avahi-daemon");
  WriteText(dir_ / "bus.conf", BusConfiguration(dir_ / "bus"));
  static std::atomic<int> made{0};
  WriteText(dir_ / "avahi-daemon.conf",
            AvahiConfiguration("envelope-test-" + std::to_string(::getpid()) + "-" + std::to_string(++made)));
}

PrivateDnsSd::~PrivateDnsSd() {
  Stop();
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
  if (originalNetwork_ >= 0) {
    ::setns(originalNetwork_, CLONE_NEWNET);
    ::close(originalNetwork_);
  }
}

std::string PrivateDnsSd::BusAddress() const { return "unix:path=" + (dir_ / "bus").string(); }

std::map<std::string, std::optional<std::string>> PrivateDnsSd::ClientEnvironment() const {
  return {{"DBUS_SYSTEM_BUS_ADDRESS", BusAddress()}};
}

::testing::AssertionResult PrivateDnsSd::Start() {
  if (Running()) return ::testing::AssertionSuccess();
  if (::geteuid() != 0) return ::testing::AssertionFailure() << "a private DNS-SD responder needs root";
  const std::string dbus = FindProgram("dbus-daemon");
  const std::string avahi = FindProgram("avahi-daemon");
  if (dbus.empty()) return ::testing::AssertionFailure() << "dbus-daemon not found (Debian package dbus-daemon)";
  if (avahi.empty()) return ::testing::AssertionFailure() << "avahi-daemon not found (Debian package avahi-daemon)";
  if (!networkProblem_.empty()) return ::testing::AssertionFailure() << networkProblem_;

  UniqueFd busLog(::open((dir_ / "bus.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
  bus_ = SpawnProcess({dbus, "--config-file=" + (dir_ / "bus.conf").string(), "--nofork", "--nopidfile"},
                      {"PATH=/usr/sbin:/usr/bin:/sbin:/bin"}, busLog.Get());
  if (bus_ < 0) return ::testing::AssertionFailure() << "cannot start " << dbus;
  const std::string socket = (dir_ / "bus").string();
  if (!WaitUntil([&] { return LocalSocketTakesConnections(socket) || ProcessEnded(bus_); }, 10s) ||
      !LocalSocketTakesConnections(socket)) {
    Stop();
    return ::testing::AssertionFailure() << "dbus-daemon did not listen in 10 s:\n" << ReadLog();
  }

  // The responder sees the folder's run/ as /run: its pid file and socket are its own, and
  // another responder (the system's or another test's) does not stop it from starting.
  const std::string run = (dir_ / "run").string();
  const auto privateRun = [run]() {
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount(run.c_str(), "/run", nullptr, MS_BIND, nullptr) == 0;
  };
  UniqueFd avahiLog(::open((dir_ / "avahi.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
  avahi_ = SpawnProcess({avahi, "--file=" + (dir_ / "avahi-daemon.conf").string(), "--no-drop-root", "--no-chroot",
                         "--no-rlimits", "--no-proc-title"},
                        {"PATH=/usr/sbin:/usr/bin:/sbin:/bin", "DBUS_SYSTEM_BUS_ADDRESS=" + BusAddress()},
                        avahiLog.Get(), privateRun);
  if (avahi_ < 0) {
    Stop();
    return ::testing::AssertionFailure() << "cannot start " << avahi;
  }
  const fs::path log = dir_ / "avahi.log";
  const auto started = [&] { return ReadText(log).find("Server startup complete") != std::string::npos; };
  if (!WaitUntil([&] { return started() || ProcessEnded(avahi_); }, 10s) || !started()) {
    const std::string why = ReadLog();
    Stop();
    return ::testing::AssertionFailure() << "avahi-daemon did not start in 10 s:\n" << why;
  }
  return ::testing::AssertionSuccess();
}

void PrivateDnsSd::Stop() {
  StopProcess(avahi_);
  avahi_ = -1;
  StopProcess(bus_);
  bus_ = -1;
}

std::string PrivateDnsSd::ReadLog() const { return ReadText(dir_ / "bus.log") + ReadText(dir_ / "avahi.log"); }

}  // namespace envelope::test
