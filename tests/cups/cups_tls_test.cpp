// A scheduler reached over a network address, not the loopback one: one that wants a password
// asks first for the connection to be encrypted (426 Upgrade Required), and the program follows
// with TLS before it tells that a password is wanted. Scheduler and program share a network
// namespace of the test's own, the scheduler's address an alias of its loopback interface.
#include <sched.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "appsocket_listener.hpp"
#include "e2e.hpp"
#include "network_of_its_own.hpp"
#include "platform/unique_fd.hpp"
#include "private_cupsd.hpp"

namespace envelope::test {
namespace {

using envelope::platform::UniqueFd;

constexpr const char* kAddress = "10.213.0.1";  // of the test's own network only
constexpr int kPort = 8631;

// The calling thread in a network namespace of its own, its loopback interface up with the
// address kAddress beside 127.0.0.1; put back at the end.
class NetworkOfItsOwn {
 public:
  NetworkOfItsOwn() : original_(EnterNetworkOfItsOwn(problem_)) {
    if (problem_.empty()) problem_ = AddLoopbackAlias(kAddress);
  }
  ~NetworkOfItsOwn() {
    if (original_.IsOpen()) ::setns(original_.Get(), CLONE_NEWNET);
  }
  NetworkOfItsOwn(const NetworkOfItsOwn&) = delete;
  NetworkOfItsOwn& operator=(const NetworkOfItsOwn&) = delete;

  const std::string& Problem() const { return problem_; }

 private:
  std::string problem_;
  UniqueFd original_;
};

// Under a policy that wants a password on an encrypted connection, and under one that wants a
// password only (the scheduler then asks for TLS before it takes one over the network).
TEST(CupsOverTheNetwork, APasswordWantedIsToldAfterTheUpgradeToTls) {
  NetworkOfItsOwn network;
  ASSERT_EQ(network.Problem(), "");
  PrivateCupsd cupsd(std::string("Listen ") + kAddress + ":" + std::to_string(kPort) +
                     "\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n");
  AppSocketListener printer;
  std::filesystem::create_directories(cupsd.Dir() / "ssl");  // where it makes its certificate
  ASSERT_TRUE(cupsd.Start());
  ASSERT_TRUE(cupsd.AddRawQueue("raw", printer.DeviceUri()));
  TempDir dir;
  dir.Write("ENV.DAT", std::string(kStandardSettings));
  dir.Write("club.csv", "Name,Street\nAda,1 Row\n");
  for (const char* policy : {"tls-password", "password"}) {
    SCOPED_TRACE(policy);
    ASSERT_TRUE(cupsd.Admin({"lpadmin", "-p", "raw", "-o", std::string("printer-op-policy=") + policy}));
    DetachedOptions options;
    options.argv = {ENVELOPE_MERGE_BINARY, "club.csv"};
    options.workingDirectory = dir.Path();
    for (const auto& [name, value] : cupsd.ClientEnvironment()) {
      if (value) options.environment[name] = *value;
    }
    options.environment["CUPS_SERVER"] = std::string(kAddress) + ":" + std::to_string(kPort);
    options.environment["LPT1"] = "cups:raw";
    options.stderrFile = dir / "stderr.txt";
    EXPECT_EQ(RunDetached(options).end, Exited(1));
    const std::string said = ReadFile(dir / "stderr.txt");
    EXPECT_NE(said.find(std::string("printer cups:raw: Device unavailable: ") + kPasswordWanted), std::string::npos)
        << said;
    EXPECT_EQ(said.find("Upgrade Required"), std::string::npos) << said;
    EXPECT_TRUE(cupsd.JobControlFiles().empty()) << "no job without the password";
  }
  const std::string log = cupsd.ReadLog();
  EXPECT_NE(log.find("Returning HTTP Upgrade Required for Print-Job"), std::string::npos) << "no 426 was asked for";
  EXPECT_NE(log.find("Connection now encrypted."), std::string::npos) << log;
  EXPECT_NE(log.find("Returning HTTP Unauthorized for Print-Job"), std::string::npos) << "no password was asked for";
}

}  // namespace
}  // namespace envelope::test
