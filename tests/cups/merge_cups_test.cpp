// envelope-merge and the program through a CUPS scheduler of the test's own: one job per
// envelope reaches the printer behind the queue, each the interactive program's job for that
// address, and a queue costs the libraries its printer needs.
#include <signal.h>
#include <unistd.h>
#include <sys/un.h>
#include <sys/socket.h>
#include <poll.h>

#include <gtest/gtest.h>

#include <csignal>
#include <chrono>
#include <vector>
#include <thread>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "appsocket_listener.hpp"
#include "e2e.hpp"
#include "platform/unique_fd.hpp"
#include "pty_session.hpp"
#include "private_cupsd.hpp"
#include "program_on_terminal.hpp"

namespace envelope::test {
namespace {

using namespace std::chrono_literals;

// envelope-merge run on club.csv in `dir` against the scheduler, with `environment` added.
DetachedEnd RunMerge(const PrivateCupsd& cupsd, const TempDir& dir, const std::string& lpt1,
                        const std::map<std::string, std::string>& environment = {}) {
  DetachedOptions options;
  options.argv = {ENVELOPE_MERGE_BINARY, "club.csv"};
  options.workingDirectory = dir.Path();
  for (const auto& [name, value] : cupsd.ClientEnvironment()) {
    if (value) options.environment[name] = *value;
  }
  for (const auto& [name, value] : environment) options.environment[name] = value;
  options.environment["LPT1"] = lpt1;
  options.stderrFile = dir / "stderr.txt";
  options.timeout = Duration{20000};
  return RunDetached(options);
}

// A scheduler with the queue "office" in front of a loopback printer, and a folder with the
// standard settings and a book of two addresses, club.csv.
class OfficeBook : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cupsd_.Start());
    ASSERT_TRUE(cupsd_.AddRawQueue("office", printer_.DeviceUri()));
    dir_.Write("ENV.DAT", std::string(kStandardSettings));
    dir_.Write("club.csv",
               "Name,Street,City,ZIP\n"
               "Order Desk,Box 42,Rivertown,1234\n"
               "Ms Ada Quill,\"Flat 9, 12 Lantern Row\",Oldport,5678\n");
  }
  void TearDown() override { cupsd_.Stop(); }

  std::string StandardError() const { return ReadFile(dir_ / "stderr.txt"); }

  PrivateCupsd cupsd_;
  AppSocketListener printer_;
  TempDir dir_;
};

const std::string kFirstJob = StandardJob({"Order Desk", "Box 42", "Rivertown 1234", "", ""});
const std::string kSecondJob = StandardJob({"Ms Ada Quill", "Flat 9, 12 Lantern Row", "Oldport 5678", "", ""});

// What the dynamic loader loaded for a run (LD_DEBUG=files wrote it to `prefix`.PID).
std::string LoaderTrace(const TempDir& dir, const std::string& prefix) {
  std::string trace;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    if (entry.path().filename().string().rfind(prefix + ".", 0) == 0) trace += ReadFile(entry.path());
  }
  return trace;
}

// The interactive program, keys from a file: a queue that takes PCL costs the libraries of
// libcups alone; cairo comes only with a queue that takes PDF, and only then.
TEST(ProgramThroughCups, OnlyAQueueThatTakesPdfLoadsTheDrawing) {
  PrivateCupsd cupsd;
  AppSocketListener rawPrinter;
  AppSocketListener pdfPrinter;
  ASSERT_TRUE(cupsd.Start());
  ASSERT_TRUE(cupsd.AddRawQueue("office", rawPrinter.DeviceUri()));
  ASSERT_TRUE(cupsd.AddPdfQueue("pdfq", pdfPrinter.DeviceUri()));
  struct Case {
    const char* lpt1;
    bool drawing;
  };
  for (const Case& c : {Case{"cups:office", false}, Case{"cups:pdfq", true}}) {
    SCOPED_TRACE(c.lpt1);
    TempDir dir;
    dir.Write("ENV.DAT", std::string(kStandardSettings));
    dir.Write("keys", "Order Desk\rBox 42\rRivertown\r\r\ryn");
    DetachedOptions options;
    options.argv = {ENVELOPE_BINARY};
    options.workingDirectory = dir.Path();
    for (const auto& [name, value] : cupsd.ClientEnvironment()) {
      if (value) options.environment[name] = *value;
    }
    options.environment["LPT1"] = c.lpt1;
    options.environment["LD_DEBUG"] = "files";
    options.environment["LD_DEBUG_OUTPUT"] = (dir / "ld").string();
    options.stdinFile = dir / "keys";
    options.stderrFile = dir / "stderr.txt";
    options.timeout = Duration{20000};
    ASSERT_EQ(RunDetached(options).end, Exited(0)) << ReadFile(dir / "stderr.txt") << cupsd.ReadLog();
    const std::string trace = LoaderTrace(dir, "ld");
    EXPECT_NE(trace.find("envelope-cups.so"), std::string::npos) << trace;
    EXPECT_NE(trace.find("libcups.so"), std::string::npos);
    for (const char* drawing : {"libfontconfig.so", "libfreetype.so", "envelope-spooling.so"}) {
      EXPECT_EQ(trace.find(drawing) != std::string::npos, c.drawing) << drawing;
    }
#ifdef ENVELOPE_DRAWING_CARRIES_CAIRO
    // The release build's drawing has cairo linked in, without the X11 libraries of cairo's own.
    for (const char* x11 : {"libcairo.so", "libX11.so", "libxcb.so"}) EXPECT_EQ(trace.find(x11), std::string::npos) << x11;
#else
    EXPECT_EQ(trace.find("libcairo.so") != std::string::npos, c.drawing);
#endif
  }
  EXPECT_TRUE(rawPrinter.WaitForConnections(1, 10s)) << cupsd.ReadLog();
  EXPECT_TRUE(pdfPrinter.WaitForConnections(1, 20s)) << cupsd.ReadLog();
  cupsd.Stop();
}

// A job the scheduler gives up before the run ends (canceled while envelope-merge asks for the
// next envelope): the end of the run says which envelope it was, the run fails, and the next
// run prints it again.
TEST_F(OfficeBook, AJobTheSchedulerGaveUpIsToldAtTheEndAndPrintedAgain) {
  ASSERT_TRUE(cupsd_.Admin({"cupsdisable", "office"}));  // its jobs wait there
  PtyOptions options;
  options.argv = {ENVELOPE_MERGE_BINARY, "--pause", "club.csv"};
  options.workingDirectory = dir_.Path();
  options.environment = cupsd_.ClientEnvironment();
  options.environment["LPT1"] = "cups:office";
  options.stderrFile = dir_ / "stderr.txt";
  {
    PtySession session(options);
    ASSERT_TRUE(session.WaitForText(1, 1, "Envelope 1 of 2, Order Desk: insert it"));
    session.Send("\r");
    ASSERT_TRUE(session.WaitForText(2, 1, "Envelope 2 of 2, Ms Ada Quill: insert it"));
    ASSERT_TRUE(cupsd_.Admin({"cancel", "office-1"}));
    session.Send("q\r");
    EXPECT_EQ(session.WaitForExit(), Exited(1));
  }
  const std::string said = StandardError();
  EXPECT_NE(said.find("envelope-merge: club.csv:2: record 1 (Order Desk) (job office-1) was canceled"), std::string::npos)
      << said;
  EXPECT_NE(said.find("0 envelopes printed to cups:office; 2 not printed"), std::string::npos) << said;

  // The next run prints both: the first was given up, not printed.
  ASSERT_TRUE(cupsd_.Admin({"cupsenable", "office"}));
  ASSERT_EQ(RunMerge(cupsd_, dir_, "cups:office").end, Exited(0)) << StandardError();
  EXPECT_NE(StandardError().find("2 envelopes printed to cups:office"), std::string::npos) << StandardError();
  ASSERT_TRUE(printer_.WaitForConnections(2, 10s)) << cupsd_.ReadLog();
  EXPECT_EQ(printer_.Connections()[0].bytes, kFirstJob);
}

// A queue that takes no more jobs for now (MaxJobs 2, its printer paused) holds the third
// envelope up: the progress line says it waits, and the envelope goes through once there is
// room; --full-queue-wait bounds the wait; Ctrl-C ends it at once.
TEST(MergeThroughCups, AFullQueueIsWaitedFor) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::function<void(PrivateCupsd&, PtySession&)> whileWaiting;
    ProcessEnd end;
    const char* last;  // on the screen at the end
    std::size_t printed;
  };
  const Case cases[] = {
      {"room comes", {}, [](PrivateCupsd& cupsd, PtySession&) { ASSERT_TRUE(cupsd.Admin({"cupsenable", "office"})); },
       Exited(0), "3 envelopes printed to cups:office", 3},
      {"limit", {"--full-queue-wait", "1"}, [](PrivateCupsd&, PtySession&) {}, Exited(1),
       "2 envelopes printed to cups:office; 1 not printed", 0},
      {"ctrl-c", {}, [](PrivateCupsd&, PtySession& session) { session.Signal(SIGINT); }, Exited(1),
       "stopped: 2 envelopes printed to cups:office; 1 not printed", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrivateCupsd cupsd("MaxJobs 2\n");
    AppSocketListener printer;
    ASSERT_TRUE(cupsd.Start());
    ASSERT_TRUE(cupsd.AddRawQueue("office", printer.DeviceUri()));
    ASSERT_TRUE(cupsd.Admin({"cupsdisable", "office"}));
    TempDir dir;
    dir.Write("ENV.DAT", std::string(kStandardSettings));
    dir.Write("club.csv", "Name,Street\nAda,1 Row\nBea,2 Row\nCy,3 Row\n");
    PtyOptions options;
    options.argv = {ENVELOPE_MERGE_BINARY};
    options.argv.insert(options.argv.end(), c.options.begin(), c.options.end());
    options.argv.push_back("club.csv");
    options.workingDirectory = dir.Path();
    options.environment = cupsd.ClientEnvironment();
    options.environment["LPT1"] = "cups:office";
    PtySession session(options);
    ASSERT_TRUE(session.WaitForText(1, 1, "envelope 3 of 3, Cy: the print queue takes no more jobs for now, waiting"));
    c.whileWaiting(cupsd, session);
    EXPECT_EQ(session.WaitForExit(Duration{20000}), c.end);
    std::string screen;
    for (int row = 1; row <= 25; ++row) screen += session.Screen().TextAt(row, 1, 80) + "\n";
    EXPECT_NE(screen.find(c.last), std::string::npos) << screen;
    if (c.printed > 0) {
      EXPECT_TRUE(printer.WaitForConnections(c.printed, 10s)) << cupsd.ReadLog();
    }
    cupsd.Stop();
  }
}

TEST_F(OfficeBook, EachEnvelopeIsAJobOfItsOwnWithTheProgramsBytes) {
  ASSERT_EQ(RunMerge(cupsd_, dir_, "cups:office").end, Exited(0)) << StandardError() << cupsd_.ReadLog();
  // The jobs the queue holds for them, then the summary.
  EXPECT_EQ(StandardError(),
            "envelope-merge: 2 envelopes sent to office (jobs office-1 to office-2)\n"
            "envelope-merge: 2 envelopes printed to cups:office\n");
  ASSERT_TRUE(printer_.WaitForConnections(2, 10s)) << cupsd_.ReadLog();
  const auto jobs = printer_.Connections();
  EXPECT_EQ(jobs[0].bytes, kFirstJob);
  EXPECT_EQ(jobs[1].bytes, kSecondJob);
}

// A way to the scheduler on a local socket of its own that passes everything on, until a client
// has sent `marker` (a document's text): from then on the scheduler's answers are held back, as
// from a scheduler that stopped answering once it had the whole document.
class SilencingProxy {
 public:
  SilencingProxy(std::string server, std::string path, std::string marker)
      : server_(std::move(server)), path_(std::move(path)), marker_(std::move(marker)) {
    listen_ = UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_un address = Address(path_);
    ::bind(listen_.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::listen(listen_.Get(), 16);
    accepting_ = std::thread([this] {
      for (;;) {
        const int client = ::accept4(listen_.Get(), nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        pumps_.emplace_back([this, client] { Pump(UniqueFd(client)); });
      }
    });
  }
  ~SilencingProxy() {
    ::shutdown(listen_.Get(), SHUT_RDWR);
    accepting_.join();
    stop_ = true;
    for (auto& pump : pumps_) pump.join();
  }
  const std::string& Path() const { return path_; }

 private:
  static sockaddr_un Address(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    return address;
  }
  void Pump(UniqueFd client) {
    UniqueFd server(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_un address = Address(server_);
    if (::connect(server.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return;
    std::string seen;
    char buffer[65536];
    while (!stop_) {
      pollfd ends[] = {{client.Get(), POLLIN, 0}, {server.Get(), POLLIN, 0}};
      if (::poll(ends, 2, 100) <= 0) continue;
      for (int k = 0; k < 2; ++k) {
        if ((ends[k].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
        const ssize_t got = ::read(ends[k].fd, buffer, sizeof buffer);
        if (got <= 0) return;
        if (k == 0) {
          seen.append(buffer, static_cast<std::size_t>(got));
          if (seen.find(marker_) != std::string::npos) silent_ = true;
          seen.erase(0, seen.size() > marker_.size() ? seen.size() - marker_.size() : 0);
        }
        if (k == 1 && silent_) continue;  // the answer held back
        if (!WriteAll(ends[1 - k].fd, buffer, static_cast<std::size_t>(got))) return;
      }
    }
  }
  static bool WriteAll(int fd, const char* bytes, std::size_t size) {
    for (std::size_t at = 0; at < size;) {
      const ssize_t put = ::write(fd, bytes + at, size - at);
      if (put <= 0) return false;
      at += static_cast<std::size_t>(put);
    }
    return true;
  }

  std::string server_;
  std::string path_;
  std::string marker_;
  UniqueFd listen_;
  std::atomic<bool> silent_{false};
  std::atomic<bool> stop_{false};
  std::thread accepting_;
  std::vector<std::thread> pumps_;
};

// A scheduler that stops answering once an envelope's document went out may have made its job:
// the envelope is told as uncertain, and the next run asks the scheduler for the job by its
// key. The scheduler has it, so the envelope counts as printed and is not printed twice.
TEST(MergeThroughCups, AnEnvelopeTheSchedulerMayHaveIsAskedForNotPrintedTwice) {
  PrivateCupsd cupsd;
  AppSocketListener printer;
  ASSERT_TRUE(cupsd.Start());
  ASSERT_TRUE(cupsd.AddRawQueue("office", printer.DeviceUri()));
  TempDir dir;
  dir.Write("ENV.DAT", std::string(kStandardSettings));
  dir.Write("club.csv",
            "Name,Street,City,ZIP\n"
            "Order Desk,Box 42,Rivertown,1234\n"
            "Ms Ada Quill,\"Flat 9, 12 Lantern Row\",Oldport,5678\n");
  {
    const SilencingProxy proxy(cupsd.Server(), (dir / "proxy.sock").string(), "Ada Quill");
    std::map<std::string, std::string> environment = {{"CUPS_SERVER", proxy.Path()}};
    EXPECT_EQ(RunMerge(cupsd, dir, "cups:office", environment).end, Exited(1));
  }
  const std::string first = ReadFile(dir / "stderr.txt");
  EXPECT_NE(first.find("1 envelope printed to cups:office, 1 may have printed"), std::string::npos) << first;
  ASSERT_TRUE(printer.WaitForConnections(2, 20s)) << first << cupsd.ReadLog();  // the scheduler had made the job

  ASSERT_EQ(RunMerge(cupsd, dir, "cups:office").end, Exited(0)) << ReadFile(dir / "stderr.txt");
  EXPECT_EQ(ReadFile(dir / "stderr.txt"), "envelope-merge: 0 envelopes printed to cups:office, 2 printed before\n");
  EXPECT_EQ(cupsd.Run({"lpstat", "-o"}).output, "");
  const auto jobs = printer.Connections();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[1].bytes, StandardJob({"Ms Ada Quill", "Flat 9, 12 Lantern Row", "Oldport 5678", "", ""}));
  cupsd.Stop();
}

}  // namespace
}  // namespace envelope::test
