#include "driverless_printer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "child_process.hpp"
#include "platform/unique_fd.hpp"

namespace envelope::test {
namespace {

namespace fs = std::filesystem;
using envelope::platform::UniqueFd;
using namespace std::chrono_literals;

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const auto& item : items) text += (text.empty() ? "" : ",") + item;
  return text;
}

// The job id a spooled document's name begins with ("12-envelope.pdf").
long JobOf(const fs::path& file) { return std::strtol(file.filename().c_str(), nullptr, 10); }

// Get-Jobs as ipptool asks it: each job's state, one "job-state (enum) = NAME" line each.
constexpr const char* kGetJobs = R"IPP({ OPERATION Get-Jobs
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  ATTR keyword which-jobs all
  ATTR keyword requested-attributes job-id,job-state
  STATUS successful-ok
  DISPLAY job-state
}
)IPP";

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Ended(const std::string& state) { return state == "completed" || state == "aborted" || state == "canceled"; }

}  // namespace

DriverlessPrinter::DriverlessPrinter(const PrivateDnsSd& dnsSd, DriverlessPrinterOptions options)
    : dnsSd_(dnsSd), options_(std::move(options)) {
  static std::atomic<int> made{0};
  if (options_.name.empty()) {
    options_.name = "envelope-test-" + std::to_string(::getpid()) + "-" + std::to_string(++made);
  }
  char pattern[] = "/tmp/envelope-ippeve-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
  dir_ = pattern;
  ::chmod(dir_.c_str(), 0755);
  fs::create_directory(dir_ / "spool");
  std::ofstream(dir_ / "get-jobs.test") << kGetJobs;
}

DriverlessPrinter::~DriverlessPrinter() {
  Stop();
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

std::string DriverlessPrinter::Uri() const { return "ipp://127.0.0.1:" + std::to_string(port_) + "/ipp/print"; }

::testing::AssertionResult DriverlessPrinter::Start() {
  if (Running()) return ::testing::AssertionSuccess();
  const std::string program = FindProgram("ippeveprinter");
  if (program.empty()) return ::testing::AssertionFailure() << "ippeveprinter not found (Debian package cups-ipp-utils)";
  port_ = FreeLoopbackPort();
  std::vector<std::string> argv = {program, "-p", std::to_string(port_), "-d", (dir_ / "spool").string(), "-k"};
  if (!options_.formats.empty()) argv.insert(argv.end(), {"-f", Joined(options_.formats)});
  if (!options_.command.empty()) argv.insert(argv.end(), {"-c", options_.command});
  if (options_.authentication) argv.push_back("-A");
  argv.push_back(options_.name);
  UniqueFd log(::open((dir_ / "printer.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
  pid_ = SpawnProcess(argv,
                      {"PATH=/usr/sbin:/usr/bin:/sbin:/bin", "HOME=" + dir_.string(), "TMPDIR=" + dir_.string(),
                       "DBUS_SYSTEM_BUS_ADDRESS=" + dnsSd_.BusAddress()},
                      log.Get());
  if (pid_ < 0) return ::testing::AssertionFailure() << "cannot start " << program;
  bool ended = false;
  if (!WaitUntil([&] { return LoopbackPortTakesConnections(port_) || (ended = ProcessEnded(pid_)); }, 10s) || ended) {
    if (ended) pid_ = -1;
    Stop();
    return ::testing::AssertionFailure() << "ippeveprinter did not listen in 10 s:\n" << ReadLog();
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult DriverlessPrinter::WaitUntilAnnounced() const {
  const std::string ippfind = FindProgram("ippfind");
  if (ippfind.empty()) return ::testing::AssertionFailure() << "ippfind not found (Debian package cups-ipp-utils)";
  // ippfind ends with 0 once it has seen a printer of that name, within its own time limit.
  const auto seen = [&] {
    const pid_t pid = SpawnProcess({ippfind, "-T", "1", "--name", "^" + options_.name + "$", "--quiet"},
                                   {"PATH=/usr/bin:/bin", "DBUS_SYSTEM_BUS_ADDRESS=" + dnsSd_.BusAddress()}, -1);
    int status = -1;
    if (pid < 0 || !WaitForProcessEnd(pid, 5000ms, &status)) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  if (WaitUntil(seen, 20s)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << options_.name << " not announced in 20 s:\n"
                                       << ReadLog() << dnsSd_.ReadLog();
}

void DriverlessPrinter::Stop() {
  StopProcess(pid_);
  pid_ = -1;
}

std::vector<fs::path> DriverlessPrinter::Documents() const {
  std::vector<fs::path> documents;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dir_ / "spool", error)) {
    // The output of a print command (.prn) is not a document the printer was sent.
    if (entry.is_regular_file() && entry.path().extension() != ".prn") documents.push_back(entry.path());
  }
  std::sort(documents.begin(), documents.end(), [](const fs::path& a, const fs::path& b) { return JobOf(a) < JobOf(b); });
  return documents;
}

std::vector<std::string> DriverlessPrinter::JobStates() const {
  const std::string ipptool = FindProgram("ipptool");
  const fs::path out = dir_ / "get-jobs.out";
  UniqueFd output(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  const pid_t pid = ipptool.empty() ? -1
                                    : SpawnProcess({ipptool, "-t", Uri(), (dir_ / "get-jobs.test").string()},
                                                   {"PATH=/usr/bin:/bin", "HOME=" + dir_.string()}, output.Get());
  std::vector<std::string> states;
  if (pid < 0 || !WaitForProcessEnd(pid, 10000ms)) return states;
  const std::string text = ReadText(out);
  constexpr std::string_view kState = "job-state (enum) = ";
  for (auto at = text.find(kState); at != std::string::npos; at = text.find(kState, at)) {
    at += kState.size();
    states.push_back(text.substr(at, text.find('\n', at) - at));
  }
  return states;
}

::testing::AssertionResult DriverlessPrinter::WaitForDocuments(std::size_t count, std::chrono::milliseconds limit) const {
  const auto whole = [&] {
    if (Documents().size() < count) return false;
    const auto states = JobStates();
    return
           static_cast<std::size_t>(std::count_if(states.begin(), states.end(), Ended)) >= count;
  };
  if (WaitUntil(whole, limit, 50ms)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << Documents().size() << " documents, not " << count << ":\n" << ReadLog();
}

std::string DriverlessPrinter::ReadLog() const { return ReadText(dir_ / "printer.log"); }

}  // namespace envelope::test
