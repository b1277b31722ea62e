#include "private_cupsd.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/inotify.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "child_process.hpp"
#include "platform/unique_fd.hpp"

namespace envelope::test {
namespace {

namespace fs = std::filesystem;
using envelope::platform::UniqueFd;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A printer that takes PDF as it is: the queue's filters (pdftopdf) pass a PDF on to the device.
constexpr const char* kPdfPrinterPpd = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "PDFTEST.PPD"
*Manufacturer: "Test"
*Product: "(PDF Test Printer)"
*ModelName: "PDF Test Printer"
*ShortNickName: "PDF Test Printer"
*NickName: "PDF Test Printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsSNMPSupplies: False
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: Letter
*PageSize Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*PageSize Env10/Envelope #10: "<</PageSize[297 684]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: Letter
*PageRegion Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*PageRegion Env10/Envelope #10: "<</PageSize[297 684]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: Letter
*ImageableArea Letter/US Letter: "0 0 612 792"
*ImageableArea Env10/Envelope #10: "0 0 297 684"
*DefaultPaperDimension: Letter
*PaperDimension Letter/US Letter: "612 792"
*PaperDimension Env10/Envelope #10: "297 684"
)PPD";

void WriteText(const fs::path& file, const std::string& text) {
  std::ofstream out(file);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

PrivateCupsd::PrivateCupsd(std::string extraConfiguration) : extraConfiguration_(std::move(extraConfiguration)) {
  char pattern[] = "/tmp/envelope-cupsd-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
  dir_ = pattern;
  // The scheduler's filters and backends run as lp when it runs as root: they must reach the
  // folder and write the temporary one; the scheduler sets the spool's own permissions.
  ::chmod(dir_.c_str(), 0755);
  for (const char* sub : {"log", "home", "client"}) fs::create_directory(dir_ / sub);
  fs::create_directory(dir_ / "tmp");
  ::chmod((dir_ / "tmp").c_str(), 01777);
  WriteText(dir_ / "pdf-printer.ppd", kPdfPrinterPpd);
}

PrivateCupsd::~PrivateCupsd() {
  Stop();
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

void PrivateCupsd::WriteConfiguration() const {
  const std::string d = dir_.string();
  WriteText(dir_ / "cupsd.conf", "Listen " + d + "/cups.sock\nListen " + TcpServer() + "\n"
                                 "Browsing No\n"
                                 "WebInterface No\n"
                                 "LogLevel debug\n"
                                 "DefaultAuthType None\n"
                                 "DirtyCleanInterval 0\n"  // job files written at once
                                 "<Location />\n  Order allow,deny\n  Allow localhost\n</Location>\n"
                                 "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n"
                                 // A queue whose jobs need a user name and password.
                                 "<Policy password>\n  <Limit Create-Job Print-Job Send-Document>\n"
                                 "    AuthType Basic\n    Require valid-user\n    Order deny,allow\n  </Limit>\n"
                                 "  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n"
                                 // The same over an encrypted connection only: a plain request
                                 // is answered 426 Upgrade Required.
                                 "<Policy tls-password>\n  <Limit Create-Job Print-Job Send-Document>\n"
                                 "    AuthType Basic\n    Require valid-user\n    Encryption Required\n"
                                 "    Order deny,allow\n  </Limit>\n"
                                 "  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n" +
                                     extraConfiguration_);
  WriteText(dir_ / "cups-files.conf", "ServerRoot " + d + "\nRequestRoot " + d + "/spool\nTempDir " + d +
                                          "/tmp\nCacheDir " + d + "/cache\nStateDir " + d + "/state\nAccessLog " + d +
                                          "/log/access_log\nErrorLog " + d + "/log/error_log\nPageLog " + d +
                                          "/log/page_log\nPrintcap " + d + "/printcap\n"
                                          "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\nFileDevice Yes\n"
                                          "User lp\nGroup lp\nSystemGroup root\n");
}

::testing::AssertionResult PrivateCupsd::Start() {
  if (Running()) return ::testing::AssertionSuccess();
  const std::string cupsd = FindProgram("cupsd");
  if (cupsd.empty()) return ::testing::AssertionFailure() << "cupsd not found (Debian package cups-daemon)";
  tcpPort_ = envelope::test::FreeLoopbackPort();
  WriteConfiguration();
  std::error_code ignored;
  fs::remove(Server(), ignored);
  UniqueFd log(::open((dir_ / "log/cupsd.out").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
  pid_ = envelope::test::SpawnProcess({cupsd, "-f", "-c", (dir_ / "cupsd.conf").string(), "-s", (dir_ / "cups-files.conf").string()},
               {"PATH=/usr/sbin:/usr/bin:/sbin:/bin", "HOME=" + (dir_ / "home").string()}, log.Get());
  if (pid_ < 0) return ::testing::AssertionFailure() << "cannot start " << cupsd;
  const auto deadline = Clock::now() + 10s;
  while (!envelope::test::LocalSocketTakesConnections(Server())) {
    int status;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return ::testing::AssertionFailure() << "cupsd ended at start:\n" << ReadLog();
    }
    if (Clock::now() > deadline) return ::testing::AssertionFailure() << "cupsd did not listen in 10 s";
    std::this_thread::sleep_for(2ms);
  }
  return ::testing::AssertionSuccess();
}

void PrivateCupsd::Stop() {
  if (!Running()) return;
  ::kill(pid_, SIGTERM);
  if (!envelope::test::WaitForProcessEnd(pid_, 5000ms)) {
    ::kill(pid_, SIGKILL);
    envelope::test::WaitForProcessEnd(pid_, 5000ms);
  }
  pid_ = -1;
}

std::map<std::string, std::optional<std::string>> PrivateCupsd::ClientEnvironment() const {
  return {{"CUPS_SERVER", Server()},
          {"CUPS_SERVERROOT", (dir_ / "client").string()},
          {"HOME", (dir_ / "home").string()},
          {"LPDEST", std::nullopt},
          {"PRINTER", std::nullopt}};
}

CommandResult PrivateCupsd::Run(const std::vector<std::string>& argv) const {
  CommandResult result;
  std::vector<std::string> args = argv;
  args[0] = FindProgram(argv[0]);
  if (args[0].empty()) {
    result.output = argv[0] + " not found";
    return result;
  }
  std::vector<std::string> env = {"PATH=/usr/sbin:/usr/bin:/sbin:/bin"};
  for (const auto& [name, value] : ClientEnvironment()) {
    if (value) env.push_back(name + "=" + *value);
  }
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return result;
  UniqueFd readEnd(pipeEnds[0]);
  UniqueFd writeEnd(pipeEnds[1]);
  const pid_t pid = envelope::test::SpawnProcess(args, env, writeEnd.Get());
  writeEnd.Reset();
  char buf[4096];
  ssize_t got;
  while ((got = ::read(readEnd.Get(), buf, sizeof buf)) > 0) result.output.append(buf, static_cast<std::size_t>(got));
  int status = 0;
  if (pid > 0 && envelope::test::WaitForProcessEnd(pid, 10000ms, &status) && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

::testing::AssertionResult PrivateCupsd::Admin(const std::vector<std::string>& argv) const {
  const CommandResult result = Run(argv);
  if (result.status == 0) return ::testing::AssertionSuccess();
  std::string line;
  for (const auto& arg : argv) line += arg + " ";
  return ::testing::AssertionFailure() << line << "failed (" << result.status << "): " << result.output;
}

::testing::AssertionResult PrivateCupsd::AddRawQueue(const std::string& name, const std::string& deviceUri) const {
  return Admin({"lpadmin", "-p", name, "-E", "-v", deviceUri, "-m", "raw"});
}

::testing::AssertionResult PrivateCupsd::AddPdfQueue(const std::string& name, const std::string& deviceUri) const {
  return Admin({"lpadmin", "-p", name, "-E", "-v", deviceUri, "-P", (dir_ / "pdf-printer.ppd").string()});
}

::testing::AssertionResult PrivateCupsd::AddEverywhereQueue(const std::string& name,
                                                           const std::string& printerUri) const {
  return Admin({"lpadmin", "-p", name, "-E", "-v", printerUri, "-m", "everywhere"});
}

::testing::AssertionResult PrivateCupsd::AddPdfQueueAs(const std::string& name, const std::string& deviceUri,
                                                      const std::string& makeAndModel,
                                                      const std::string& deviceId) const {
  std::string ppd = kPdfPrinterPpd;
  const std::string nickName = "*NickName: \"PDF Test Printer\"";
  ppd.replace(ppd.find(nickName), nickName.size(), "*NickName: \"" + makeAndModel + "\"");
  if (!deviceId.empty()) ppd += "*1284DeviceID: \"" + deviceId + "\"\n";
  const fs::path file = dir_ / (name + ".ppd");
  WriteText(file, ppd);
  return Admin({"lpadmin", "-p", name, "-E", "-v", deviceUri, "-P", file.string()});
}

std::vector<std::string> PrivateCupsd::JobControlFiles() const {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(RequestRoot(), error)) {
    const std::string name = entry.path().filename().string();  // c00001: job 1's attributes
    if (name.size() < 2 || name[0] != 'c' || name.find_first_not_of("0123456789", 1) != std::string::npos) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

::testing::AssertionResult PrivateCupsd::WaitForJobControlFiles(std::size_t count,
                                                                std::chrono::milliseconds timeout) const {
  // Woken by every file the scheduler finishes or renames into the spool, and looked at again.
  const envelope::platform::UniqueFd watch(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
  if (watch.Get() < 0 || ::inotify_add_watch(watch.Get(), RequestRoot().c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE) < 0) {
    return ::testing::AssertionFailure() << "cannot watch " << RequestRoot() << ": " << std::strerror(errno);
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const std::size_t found = JobControlFiles().size();
    if (found >= count) return ::testing::AssertionSuccess();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      return ::testing::AssertionFailure() << found << " job control files after " << timeout.count() << " ms, not "
                                           << count;
    }
    pollfd changed{watch.Get(), POLLIN, 0};
    if (::poll(&changed, 1, static_cast<int>(left.count())) > 0) {
      char events[4096];
      while (::read(watch.Get(), events, sizeof events) > 0) {
      }
    }
  }
}

std::uintmax_t PrivateCupsd::RequestBeingReceived() const {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(RequestRoot(), error)) {
    const std::string name = entry.path().filename().string();  // 00000001: a request's body so far
    if (name.size() != 8 || name.find_first_not_of("0123456789abcdef") != std::string::npos) continue;
    const std::uintmax_t size = fs::file_size(entry.path(), error);
    if (!error && size > 0) return size;
  }
  return 0;
}

void PrivateCupsd::Signal(int signal) const {
  if (pid_ > 0) ::kill(pid_, signal);
}

std::string PrivateCupsd::ReadLog() const {
  std::string text;
  for (const char* name : {"log/cupsd.out", "log/error_log"}) {
    std::ifstream in(dir_ / name, std::ios::binary);
    text += std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return text;
}

}  // namespace envelope::test
