// envelope-merge across interrupted runs and their reruns, checked at the printer's side: a file
// (file:, pdf:) holds every envelope once in book order after the last rerun; a network printer
// or a device holds every envelope once, except one the program told as uncertain, which it
// holds at most once until --only prints it again. One table of faults: printer kind x how the first run ends
// x where (points chosen at random are drawn from a seed printed once; ENVELOPE_MATRIX_SEED
// repeats them).
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "child_process.hpp"
#include "e2e.hpp"
#include "merge_steps.hpp"
#include "network_printer.hpp"
#include "pdf_words.hpp"
#include "pty_pair.hpp"

namespace envelope::test {
namespace {

using namespace std::chrono_literals;

enum class Kind { File, Pdf, Socket, Device };
enum class Ending { Done, Interrupt, Terminate, HangUp, Kill, KillAtTheLastByte, Reset, Silent, PauseQuit };

struct FaultCase {
  const char* name;
  Kind kind;
  Ending ending;
  int where;  // a network printer's connection, a file's envelope (pdf: ms after the journal is
              // made), a device's byte at which the run is ended; 0: a point drawn at random
};

// A printer on a character device: the program opens the far end of a pseudo-terminal as LPT1,
// the test reads the near end. Held, the device takes no byte (its output stopped, as a
// printer's busy line stops a parallel port), and Pass() lets a few through.
class DevicePrinter {
 public:
  DevicePrinter() : pty_(25, 80) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) == 0) {
      stopRead_ = UniqueFd(ends[0]);
      stopWrite_ = UniqueFd(ends[1]);
    }
    reader_ = std::thread([this] { Read(); });
  }
  ~DevicePrinter() {
    Hold(false);
    (void)!::write(stopWrite_.Get(), "x", 1);
    reader_.join();
  }
  DevicePrinter(const DevicePrinter&) = delete;
  DevicePrinter& operator=(const DevicePrinter&) = delete;

  std::string Path() const { return ::ttyname(pty_.Slave()); }
  std::string Bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    bytes_.clear();
  }
  void Hold(bool held) const { ::tcflow(pty_.Slave(), held ? TCOOFF : TCOON); }
  // Lets the held device take bytes for a moment (a few of them), then holds it again.
  void Pass() const {
    Hold(false);
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(30);
    while (std::chrono::steady_clock::now() < until) {
    }
    Hold(true);
  }

 private:
  void Read() {
    char buffer[4096];
    for (;;) {
      pollfd ends[] = {{pty_.Master(), POLLIN, 0}, {stopRead_.Get(), POLLIN, 0}};
      if (::poll(ends, 2, -1) < 0) continue;
      if (ends[1].revents != 0) return;
      const ssize_t got = ::read(pty_.Master(), buffer, sizeof buffer);
      if (got <= 0) continue;
      std::lock_guard lock(mutex_);
      bytes_.append(buffer, static_cast<std::size_t>(got));
    }
  }

  PtyPair pty_;
  UniqueFd stopRead_;
  UniqueFd stopWrite_;
  mutable std::mutex mutex_;
  std::string bytes_;
  std::thread reader_;
};


int Count(Kind kind) { return kind == Kind::File ? 2000 : kind == Kind::Pdf ? 5000 : 10; }


// Envelopes of the journal's last run whose last byte may have gone out, with no word of the
// printer since.
std::set<int> SentNotDone(const std::string& journal) {
  const std::string lastRun = journal.substr(std::min(journal.rfind("\nrun "), journal.size()));
  std::set<int> open = JournalEntries(lastRun, "sent");
  for (const int k : JournalEntries(lastRun, "done")) open.erase(k);
  return open;
}

std::string Jobs(int from, int to) {
  std::string all;
  for (int k = from; k <= to; ++k) all += TenthJob(k);
  return all;
}

// The "Person k" numbers of a PDF, page by page, in order.
std::vector<int> PersonsInPdf(const std::filesystem::path& pdf) {
  std::vector<int> persons;
  for (const auto& word : pdf_words::ReadWords(pdf.string()).words) {
    if (word.text.rfind("Person", 0) == 0) persons.push_back(0);
    else if (!persons.empty() && persons.back() == 0) persons.back() = std::atoi(word.text.c_str());
  }
  return persons;
}

std::vector<int> OneTo(int n) {
  std::vector<int> all;
  for (int k = 1; k <= n; ++k) all.push_back(k);
  return all;
}


std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// envelope-merge on a terminal of its own, in `dir`, standard error kept in `errFile` there.
PtyOptions MergeOnTerminal(const TempDir& dir, const std::vector<std::string>& args, const std::string& lpt1,
                           const char* errFile = "first.err") {
  PtyOptions options;
  options.argv = {ENVELOPE_MERGE_BINARY};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.workingDirectory = dir.Path();
  options.environment["LPT1"] = lpt1;
  if (errFile != nullptr) options.stderrFile = dir / errFile;
  return options;
}

class FaultMatrix : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultMatrix, EveryEnvelopeOnceAtThePrinterAcrossReruns) {
  const FaultCase& c = GetParam();
  std::mt19937 random(MatrixSeed() ^ static_cast<unsigned>(std::hash<std::string>{}(c.name)));
  const int count = Count(c.kind);
  int where = c.where;
  const int deviceBytes = count * static_cast<int>(TenthJob(1).size());
  if (where == 0) where = c.kind == Kind::Pdf      ? std::uniform_int_distribution<int>(0, 120)(random)
                          : c.kind == Kind::Device ? std::uniform_int_distribution<int>(1, deviceBytes - 1)(random)
                                                   : std::uniform_int_distribution<int>(2, count - 1)(random);
  SCOPED_TRACE("seed " + std::to_string(MatrixSeed()) + ", ended at " + std::to_string(where));
  if (c.kind == Kind::Pdf && !pdf_words::PdftotextInstalled()) GTEST_SKIP() << pdf_words::kPdftotextMissing;

  TempDir dir;
  dir.Write("ENV.DAT", kFixedSettings);
  dir.Write("book.txt", Addresses(count));
  NetworkPrinterFaults faults;
  faults.hold = Duration{15};
  if (c.ending == Ending::Reset) faults.resetAt = where;
  if (c.ending == Ending::Silent) faults.silentAt = where;
  NetworkPrinter printer(faults);
  DevicePrinter device;
  const std::filesystem::path out = dir / (c.kind == Kind::Pdf ? "book.pdf" : "book.prn");
  const std::string lpt1 = c.kind == Kind::Socket   ? printer.Uri()
                           : c.kind == Kind::Device ? device.Path()
                                                    : (c.kind == Kind::Pdf ? "pdf:" : "file:") + out.string();
  std::set<int> cutAtTheLastByte;  // envelopes the first run was killed in while the device took their last byte
  if (c.kind == Kind::Pdf) dir.Write("book.pdf", "previous");

  // The first run, ended as the case says. A device that let the last byte through before the
  // kill (the test was held up while it passed bytes): the run is made again from the start.
  for (int attempt = 1;; ++attempt) {
    if (c.kind == Kind::Device && c.ending != Ending::Done) device.Hold(true);  // before it opens the device
    const bool pause = c.ending == Ending::PauseQuit;  // answered on the terminal
    PtySession session(MergeOnTerminal(dir, pause ? std::vector<std::string>{"--pause", "book.txt"}
                                       : attempt > 1 ? std::vector<std::string>{"--restart", "book.txt"}
                                                     : std::vector<std::string>{"book.txt"},
                                       lpt1, pause ? nullptr : "first.err"));
    const auto reached = [&] {
      if (c.kind == Kind::Socket) return printer.Connections() >= where;
      if (c.kind == Kind::File) return std::filesystem::exists(out) && std::filesystem::file_size(out) >= where * TenthJob(1).size();
      return std::filesystem::exists(dir / ".envelope-merge");
    };
    const std::map<Ending, int> signals = {{Ending::Interrupt, SIGINT}, {Ending::Terminate, SIGTERM}, {Ending::Kill, SIGKILL}};
    if (c.kind == Kind::Device && c.ending != Ending::Done) {
      // The device takes a few bytes at a time up to the point: a byte of the book, or the
      // moment it holds an envelope's last byte back (its `sent` entry written, no `done`, and
      // so still a moment later while nothing passes).
      const auto atThePoint = [&] {
        if (c.ending != Ending::KillAtTheLastByte) return static_cast<int>(device.Bytes().size()) >= where;
        if (SentNotDone(JournalText(dir)).empty()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return !SentNotDone(JournalText(dir)).empty();
      };
      ASSERT_TRUE(WaitUntil([&] {
        if (atThePoint() || !session.IsRunning()) return true;
        device.Pass();
        return false;
      }, Duration{20000}, Duration{0})) << device.Bytes().size() << " bytes at the device";
      session.Signal(c.ending == Ending::Interrupt ? SIGINT : SIGKILL);
      if (c.ending == Ending::Interrupt) device.Hold(false);  // the envelope it is in goes out whole
    } else if (c.ending == Ending::PauseQuit) {
      for (int k = 1; k <= where; ++k) {
        const std::string prompt = "Envelope " + std::to_string(k) + " of " + std::to_string(count);
        ASSERT_TRUE(session.WaitUntil([&] { return session.Output().find(prompt) != std::string::npos; }, Duration{10000}, prompt));
        session.Send(k == where ? "q\r" : "\r");
      }
    } else if (signals.count(c.ending) != 0 || c.ending == Ending::HangUp) {
      ASSERT_TRUE(session.WaitUntil([&] { return reached() || !session.IsRunning(); }, Duration{10000}, "the point to end it"));
      if (c.kind == Kind::Pdf) std::this_thread::sleep_for(std::chrono::milliseconds(where));  // the point in the run
      if (c.ending == Ending::HangUp) session.HangUp();
      else session.Signal(signals.at(c.ending));
    }
    const ProcessEnd end = session.WaitForExit(Duration{15000});
    ASSERT_NE(end, kStillRunning);
    device.Hold(false);
    if (c.ending == Ending::KillAtTheLastByte) {
      if (end != KilledBy(SIGKILL) && attempt < 10) {
        (void)WaitUntil([&] { return Occurrences(device.Bytes(), TenthJob(count)) != 0; }, Duration{5000});
        device.Clear();
        continue;
      }
      EXPECT_EQ(end, KilledBy(SIGKILL)) << "the run ended before the point in " << attempt << " attempts";
      cutAtTheLastByte = SentNotDone(JournalText(dir));
      EXPECT_EQ(cutAtTheLastByte.size(), 1u) << JournalText(dir);
      for (const int k : cutAtTheLastByte) {
        const std::string job = TenthJob(k);
        const std::string taken = Jobs(1, k - 1) + job.substr(0, job.size() - 1);
        (void)WaitUntil([&] { return device.Bytes().size() >= taken.size(); }, Duration{5000});
        EXPECT_EQ(device.Bytes(), taken) << "the device took the last byte";
      }
    }
    if (c.ending == Ending::Reset || c.ending == Ending::Silent || c.ending == Ending::PauseQuit) {
      EXPECT_EQ(end, Exited(1));
    }
    if (c.ending == Ending::Done) {
      EXPECT_EQ(end, Exited(0)) << ReadFile(dir / "first.err");
    }
    if (c.kind == Kind::Pdf) {
      // Killed: the earlier file, or the whole new one when the kill came after it was
      // written. Stopped: a PDF of what the journal counts. Never a journal entry for an
      // envelope the file does not hold.
      const std::size_t counted = Occurrences(JournalText(dir), "\ndone ");
      if (end == KilledBy(SIGKILL) && ReadFile(out) == "previous") {
        EXPECT_EQ(counted, 0u);
      } else {
        const std::vector<int> persons = PersonsInPdf(out);
        EXPECT_EQ(persons, OneTo(static_cast<int>(persons.size())));
        if (end == KilledBy(SIGKILL)) {
          EXPECT_EQ(persons.size(), static_cast<std::size_t>(count));
          EXPECT_LE(counted, persons.size());
        } else {
          EXPECT_EQ(persons.size(), counted);
        }
      }
    }
    break;
  }

  // Reruns of the same command until nothing is left but what may have printed.
  std::string told;
  for (int rerun = 0; rerun < 3; ++rerun) {
    const MergeRun run = RunMerge(dir, {"book.txt"}, lpt1);
    told += run.err;
    if (run.end == Exited(0) || run.err.find("not printed") == std::string::npos) break;
  }
  if (c.kind == Kind::File) {
    EXPECT_EQ(ReadFile(out), Jobs(1, count));
    return;
  }
  if (c.kind == Kind::Pdf) {
    EXPECT_EQ(PersonsInPdf(out), OneTo(count));
    return;
  }
  std::set<int> uncertain;
  const std::regex mayHave("envelope ([0-9]+) \\(Person ([0-9]+)\\) may have printed");
  for (auto m = std::sregex_iterator(told.begin(), told.end(), mayHave); m != std::sregex_iterator(); ++m) {
    EXPECT_EQ((*m)[1], (*m)[2]);
    uncertain.insert(std::stoi((*m)[1]));
  }
  if (c.ending == Ending::Silent) {
    EXPECT_EQ(uncertain, std::set<int>{where}) << told;
  }
  if (c.ending == Ending::KillAtTheLastByte) {
    EXPECT_EQ(uncertain, cutAtTheLastByte) << told;
  }
  const auto held = [&](int k) {
    if (c.kind == Kind::Device) return static_cast<int>(Occurrences(device.Bytes(), TenthJob(k)));
    const auto jobs = printer.Jobs();
    return static_cast<int>(std::count(jobs.begin(), jobs.end(), TenthJob(k)));
  };
  if (c.kind == Kind::Device) {  // the test reads the device as the program writes: wait for the rest
    (void)WaitUntil([&] {
      for (int k = 1; k <= count; ++k) {
        if (uncertain.count(k) == 0 && held(k) == 0) return false;
      }
      return true;
    }, Duration{5000});
  }
  for (int k = 1; k <= count; ++k) {
    if (uncertain.count(k) != 0) {
      EXPECT_LE(held(k), 1) << "envelope " << k << "\n" << told;
    } else {
      EXPECT_EQ(held(k), 1) << "envelope " << k << "\n" << told << (c.kind == Kind::Device ? ::testing::PrintToString(device.Bytes()) : "");
    }
  }
  // What may have printed prints when asked, and then counts as printed.
  for (const int k : uncertain) {
    const int before = held(k);
    const MergeRun again = RunMerge(dir, {"--only", std::to_string(k), "book.txt"}, lpt1);
    EXPECT_EQ(again.end, Exited(0)) << again.err;
    (void)WaitUntil([&] { return held(k) > before; }, Duration{5000});
    EXPECT_EQ(held(k), before + 1);
  }
  if (!uncertain.empty()) {
    EXPECT_EQ(RunMerge(dir, {"book.txt"}, lpt1).end, Exited(0));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Merge, FaultMatrix,
    ::testing::Values(FaultCase{"FileDone", Kind::File, Ending::Done, 0},
                      FaultCase{"FileInterrupted", Kind::File, Ending::Interrupt, 0},
                      FaultCase{"FileTerminated", Kind::File, Ending::Terminate, 0},
                      FaultCase{"FileHungUp", Kind::File, Ending::HangUp, 0},
                      FaultCase{"FileKilled", Kind::File, Ending::Kill, 0},
                      FaultCase{"PdfDone", Kind::Pdf, Ending::Done, 0},
                      FaultCase{"PdfInterrupted", Kind::Pdf, Ending::Interrupt, 0},
                      FaultCase{"PdfTerminated", Kind::Pdf, Ending::Terminate, 0},
                      FaultCase{"PdfHungUp", Kind::Pdf, Ending::HangUp, 0},
                      FaultCase{"PdfKilled", Kind::Pdf, Ending::Kill, 0},
                      FaultCase{"SocketDone", Kind::Socket, Ending::Done, 0},
                      FaultCase{"SocketInterrupted", Kind::Socket, Ending::Interrupt, 0},
                      FaultCase{"SocketTerminated", Kind::Socket, Ending::Terminate, 0},
                      FaultCase{"SocketHungUp", Kind::Socket, Ending::HangUp, 0},
                      FaultCase{"SocketKilled", Kind::Socket, Ending::Kill, 0},
                      FaultCase{"SocketKilledAtTheFirst", Kind::Socket, Ending::Kill, 1},
                      FaultCase{"SocketKilledAtTheLast", Kind::Socket, Ending::Kill, 10},
                      FaultCase{"SocketReset", Kind::Socket, Ending::Reset, 0},
                      FaultCase{"SocketSilent", Kind::Socket, Ending::Silent, 0},
                      FaultCase{"SocketPauseQuit", Kind::Socket, Ending::PauseQuit, 0},
                      FaultCase{"DeviceDone", Kind::Device, Ending::Done, 0},
                      FaultCase{"DeviceInterrupted", Kind::Device, Ending::Interrupt, 0},
                      FaultCase{"DeviceKilled", Kind::Device, Ending::Kill, 0},
                      FaultCase{"DeviceKilledAtTheLastByte", Kind::Device, Ending::KillAtTheLastByte, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A run of the program as `prefix` starts it (another user, a mount namespace of its own).
MergeRun RunAs(const TempDir& dir, const std::vector<std::string>& prefix, const std::vector<std::string>& args, const std::string& lpt1) {
  DetachedOptions options;
  options.workingDirectory = dir.Path();
  options.environment = {{"PATH", "/usr/bin:/bin:/usr/sbin:/sbin"}, {"LPT1", lpt1}};
  options.stdoutFile = dir / "merge.out";
  options.stderrFile = dir / "merge.err";
  options.argv = prefix;
  options.argv.push_back(ENVELOPE_MERGE_BINARY);
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.timeout = Duration{20000};
  const DetachedEnd end = RunDetached(options);
  return {end.end, ReadFile(dir / "merge.out"), ReadFile(dir / "merge.err")};
}

constexpr const char* kOtherUser = "4242";  // a second user of the test's own: no account needed

struct RefusalCase {
  const char* name;
  std::function<void(const TempDir&)> setUp;
  std::vector<std::string> prefix;  // how the program is started
  std::vector<std::string> args;    // before book.txt
  std::string said;                 // part of standard error; BOOK and DIR stand for their paths
};

class JournalRefusals : public ::testing::TestWithParam<RefusalCase> {};

// A journal that cannot be used stops the run before its first envelope, saying why and how
// to put the journal elsewhere; the book and an earlier journal stay as they were.
TEST_P(JournalRefusals, BeforeTheFirstEnvelopeAndNamingTheJournal) {
  const RefusalCase& c = GetParam();
  TempDir dir;
  dir.Write("ENV.DAT", kFixedSettings);
  dir.Write("book.txt", TenAddresses());
  c.setUp(dir);
  NetworkPrinter printer;
  std::vector<std::string> args = c.args;
  args.push_back("book.txt");
  const MergeRun run = RunAs(dir, c.prefix, args, printer.Uri());
  EXPECT_EQ(run.end, Exited(1)) << run.err;
  std::string said = c.said;
  for (const auto& [name, value] : {std::pair{"DIR", dir.Path().string()}, std::pair{"BOOK", (dir / "book.txt").string()}}) {
    for (auto at = said.find(name); at != std::string::npos; at = said.find(name)) said.replace(at, std::string(name).size(), value);
  }
  EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
  EXPECT_EQ(printer.Connections(), 0);
  EXPECT_EQ(ReadFile(dir / "book.txt"), TenAddresses());
}

INSTANTIATE_TEST_SUITE_P(
    Merge, JournalRefusals,
    ::testing::Values(
        RefusalCase{"FolderNotWritable",
                    [](const TempDir& dir) { std::filesystem::permissions(dir.Path(), std::filesystem::perms(0755)); },
                    {"/usr/bin/setpriv", std::string("--reuid=") + kOtherUser, std::string("--regid=") + kOtherUser, "--clear-groups"}, {},
                    "journal folder ./.envelope-merge: Permission denied (--journal FILE puts it elsewhere)"},
        RefusalCase{"ChosenJournalNotWritable",
                    [](const TempDir& dir) { std::filesystem::permissions(dir.Path(), std::filesystem::perms(0755)); },
                    {"/usr/bin/setpriv", std::string("--reuid=") + kOtherUser, std::string("--regid=") + kOtherUser, "--clear-groups"},
                    {"--journal", "j"}, "journal j: Permission denied (--journal FILE puts it elsewhere)"},
        RefusalCase{"DiskFull", [](const TempDir& dir) { std::filesystem::create_directory(dir / "small"); },
                    {"/usr/bin/unshare", "-m", "sh", "-c",
                     "mount -t tmpfs -o size=16k tmpfs small && head -c 16384 /dev/zero > small/filler 2>/dev/null; exec \"$@\"", "sh"},
                    {"--journal", "small/journal"}, "journal small/journal: No space left on device (--journal FILE puts it elsewhere)"},
        RefusalCase{"Damaged",
                    [](const TempDir& dir) {
                      dir.Write("journal", "envelope-merge journal 2\nbook BOOK\nrun 1 p 3\ndone 0123456789abcdef.1 18446744073709551615\n");
                    },
                    {}, {"--journal", "journal"},
                    "journal journal: line 4: no record number: '18446744073709551615' (--restart begins it anew)"},
        RefusalCase{"TheInputItself",
                    [](const TempDir& dir) { std::filesystem::create_hard_link(dir / "book.txt", dir / "other-name"); },
                    {}, {"--journal", "other-name"}, "journal other-name: is the input book.txt, not a journal"},
        RefusalCase{"AnotherUsersJournalFolder",
                    [](const TempDir& dir) {
                      std::filesystem::permissions(dir.Path(), std::filesystem::perms(01777));
                      std::filesystem::create_directory(dir / ".envelope-merge");
                      ::chown((dir / ".envelope-merge").c_str(), 4242, 4242);
                    },
                    {}, {}, "journal folder ./.envelope-merge belongs to another user (4242): not used"},
        RefusalCase{"OthersMayWriteIt",
                    [](const TempDir& dir) {
                      dir.Write("journal", "envelope-merge journal 2\n");
                      std::filesystem::permissions(dir / "journal", std::filesystem::perms(0666));
                    },
                    {}, {"--journal", "journal"}, "journal journal: can be written by other users: not used"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MergeRuns, ASecondRunOnTheSameJournalRefusesAtStart) {
  TempDir dir;
  dir.Write("ENV.DAT", kFixedSettings);
  dir.Write("book.txt", TenAddresses());
  NetworkPrinter printer(0, Duration{100});
  PtySession first(MergeOnTerminal(dir, {"book.txt"}, printer.Uri()));
  ASSERT_TRUE(first.WaitUntil([&] { return printer.Connections() >= 1; }, Duration{10000}, "the first envelope"));
  const MergeRun second = RunMerge(dir, {"book.txt"}, printer.Uri());
  EXPECT_EQ(second.end, Exited(1));
  EXPECT_NE(second.err.find("another envelope-merge run is using it; let that run end, or give this one another --journal"),
            std::string::npos) << second.err;
  EXPECT_EQ(first.WaitForExit(Duration{20000}), Exited(0)) << ReadFile(dir / "first.err");
  std::vector<std::string> expected;
  for (int k = 1; k <= 10; ++k) expected.push_back(TenthJob(k));
  EXPECT_EQ(printer.Jobs(), expected);
}

// What was printed is known by what it is: the printer, the settings, each envelope's lines.
TEST(MergeRuns, AnEditedRecordReprintsAloneAndSaysSo) {
  TempDir dir;
  dir.Write("ENV.DAT", kFixedSettings);
  dir.Write("book.txt", TenAddresses());
  NetworkPrinter printer(4);  // the fourth is reset: three printed
  EXPECT_EQ(RunMerge(dir, {"book.txt"}, printer.Uri()).end, Exited(1));
  std::string edited = TenAddresses();
  edited.replace(edited.find("Street 2\n"), 9, "Street 22\n");
  dir.Write("book.txt", edited);
  const MergeRun rerun = RunMerge(dir, {"book.txt"}, printer.Uri());
  EXPECT_EQ(rerun.end, Exited(0)) << rerun.err;
  EXPECT_TRUE(std::regex_search(rerun.err, std::regex("1 address changed since the run of [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}; "
                                                      "2 printed then are not printed again\n")))
      << rerun.err;
  EXPECT_NE(rerun.err.find("8 envelopes printed to " + printer.Uri() + ", 2 printed before\n"), std::string::npos) << rerun.err;
  const auto jobs = printer.Jobs();
  std::vector<std::string> expected = {TenthJob(1), TenthJob(2), TenthJob(3), FixedJob({"Person 2", "Street 22"})};
  for (int k = 4; k <= 10; ++k) expected.push_back(TenthJob(k));
  EXPECT_EQ(jobs, expected);
}

TEST(MergeRuns, AnotherPrinterIsAnotherRun) {
  TempDir dir;
  dir.Write("ENV.DAT", kFixedSettings);
  dir.Write("book.txt", TenAddresses());
  ASSERT_EQ(RunMerge(dir, {"book.txt"}, "file:" + (dir / "a.prn").string()).end, Exited(0));
  NetworkPrinter printer;
  const MergeRun run = RunMerge(dir, {"book.txt"}, printer.Uri());
  EXPECT_EQ(run.end, Exited(0)) << run.err;
  EXPECT_EQ(run.err, "envelope-merge: 10 envelopes printed to " + printer.Uri() + "\n");
  EXPECT_EQ(printer.Jobs().size(), 10u);
}

// A file spends no paper: each run writes it whole, whatever was chosen before.
TEST(MergeRuns, AFileHoldsTheWholeBookAfterOnlyThenAPlainRun) {
  TempDir dir;
  dir.Write("ENV.DAT", kFixedSettings);
  dir.Write("book.txt", TenAddresses());
  const std::string lpt1 = "file:" + (dir / "book.prn").string();
  ASSERT_EQ(RunMerge(dir, {"--only", "1-5", "book.txt"}, lpt1).end, Exited(0));
  EXPECT_EQ(ReadFile(dir / "book.prn"), Jobs(1, 5));
  const MergeRun run = RunMerge(dir, {"book.txt"}, lpt1);
  EXPECT_EQ(run.end, Exited(0)) << run.err;
  EXPECT_EQ(ReadFile(dir / "book.prn"), Jobs(1, 10));
}

TEST(MergeRuns, ReprintingAJammedEnvelopeForgetsNothingElse) {
  TempDir dir;
  dir.Write("ENV.DAT", kFixedSettings);
  dir.Write("book.txt", TenAddresses());
  NetworkPrinter printer;
  ASSERT_EQ(RunMerge(dir, {"book.txt"}, printer.Uri()).end, Exited(0));
  const MergeRun again = RunMerge(dir, {"--reprint", "2", "book.txt"}, printer.Uri());
  EXPECT_EQ(again.end, Exited(0)) << again.err;
  const MergeRun plain = RunMerge(dir, {"book.txt"}, printer.Uri());
  EXPECT_EQ(plain.end, Exited(0)) << plain.err;
  EXPECT_NE(plain.err.find("0 envelopes printed to " + printer.Uri() + ", 10 printed before"), std::string::npos) << plain.err;
  ASSERT_EQ(printer.Jobs().size(), 11u);
  EXPECT_EQ(printer.Jobs()[10], TenthJob(2));
}

// The run ended while the printer took envelope 3: told, left out, printed when named.
TEST(MergeRuns, AnEnvelopeThePrinterMayHaveIsToldAndPrintedOnlyWhenAsked) {
  TempDir dir;
  dir.Write("ENV.DAT", kFixedSettings);
  dir.Write("book.txt", "Order Desk\nBox 42\n\n" + TenAddresses());
  NetworkPrinterFaults faults;
  faults.silentAt = 3;  // takes the third and says nothing while the run is killed
  NetworkPrinter printer(faults);
  {
    PtySession session(MergeOnTerminal(dir, {"book.txt"}, printer.Uri()));
    ASSERT_TRUE(session.WaitUntil([&] { return printer.Connections() >= 3; }, Duration{10000}, "the third envelope"));
    ASSERT_TRUE(session.WaitUntil([&] { return Occurrences(JournalText(dir), "\nsent ") >= 3; }, Duration{10000}, "its last byte"));
    session.Signal(SIGKILL);
    EXPECT_EQ(session.WaitForExit(), KilledBy(SIGKILL));
  }
  const std::string told = "envelope 3 (Person 2) may have printed: the run ended while the printer took it; --only 3 prints it again\n";
  const MergeRun dry = RunMerge(dir, {"--dry-run", "book.txt"}, printer.Uri());
  EXPECT_EQ(dry.end, Exited(0));
  EXPECT_NE(dry.err.find(told), std::string::npos) << dry.err;
  EXPECT_NE(dry.err.find("8 envelopes listed, none printed; 2 printed before, 1 may have printed (" + printer.Uri() + ")"),
            std::string::npos) << dry.err;
  EXPECT_EQ(dry.out.find("Person 2"), std::string::npos) << dry.out;
  const MergeRun rest = RunMerge(dir, {"book.txt"}, printer.Uri());
  EXPECT_EQ(rest.end, Exited(1)) << rest.err;
  EXPECT_NE(rest.err.find(told), std::string::npos) << rest.err;
  EXPECT_NE(rest.err.find("8 envelopes printed to " + printer.Uri() + ", 2 printed before, 1 may have printed"), std::string::npos)
      << rest.err;
  const auto held = [&](const std::string& job) {
    const auto jobs = printer.Jobs();
    return std::count(jobs.begin(), jobs.end(), job);
  };
  EXPECT_EQ(held(TenthJob(2)), 0);  // the silent printer never read it
  const MergeRun asked = RunMerge(dir, {"--only", "3", "book.txt"}, printer.Uri());
  EXPECT_EQ(asked.end, Exited(0)) << asked.err;
  EXPECT_EQ(held(TenthJob(2)), 1);
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(held(TenthJob(k)), 1) << k;
  EXPECT_EQ(held(FixedJob({"Order Desk", "Box 42"})), 1);
  EXPECT_EQ(RunMerge(dir, {"book.txt"}, printer.Uri()).end, Exited(0));
}

// The preview draws what the same command would print, and says what was printed before.
TEST(MergeRuns, PreviewAndDryRunHonourTheJournal) {
  TempDir dir;
  dir.Write("ENV.DAT", kFixedSettings);
  dir.Write("book.txt", TenAddresses());
  NetworkPrinter printer(6);  // five printed
  ASSERT_EQ(RunMerge(dir, {"book.txt"}, printer.Uri()).end, Exited(1));
  const MergeRun dry = RunMerge(dir, {"--dry-run", "book.txt"}, printer.Uri());
  EXPECT_EQ(dry.end, Exited(0));
  EXPECT_EQ(dry.out.find("record 5\n"), std::string::npos) << dry.out;
  EXPECT_NE(dry.out.find("book.txt:16: record 6\n  Person 6\n  Street 6\n"), std::string::npos) << dry.out;
  EXPECT_NE(dry.err.find("5 envelopes listed, none printed; 5 printed before, 0 may have printed"), std::string::npos) << dry.err;
  const MergeRun preview = RunMerge(dir, {"--preview", "next.pdf", "book.txt"}, printer.Uri());
  EXPECT_EQ(preview.end, Exited(0)) << preview.err;
  EXPECT_NE(preview.err.find("5 envelopes drawn into next.pdf; 5 printed before, 0 may have printed"), std::string::npos) << preview.err;
  if (pdf_words::PdftotextInstalled()) {
    EXPECT_EQ(PersonsInPdf(dir / "next.pdf"), (std::vector<int>{6, 7, 8, 9, 10}));
  }
  // A file is written whole by the next run: both show every envelope.
  const MergeRun toFile = RunMerge(dir, {"--dry-run", "book.txt"}, "file:" + (dir / "x.prn").string());
  EXPECT_NE(toFile.err.find("10 envelopes listed, none printed\n"), std::string::npos) << toFile.err;
}

TEST(MergeRuns, ANewBookIsToldOfAnUnfinishedRunOfAnotherThatPrintedSomeOfIt) {
  TempDir dir;
  dir.Write("ENV.DAT", kFixedSettings);
  dir.Write("old.txt", TenAddresses());
  NetworkPrinter printer(4);
  ASSERT_EQ(RunMerge(dir, {"old.txt"}, printer.Uri()).end, Exited(1));
  dir.Write("new.txt", TenAddresses());
  dir.Write("other.txt", "Someone Else\nElsewhere\n");
  const MergeRun unrelated = RunMerge(dir, {"other.txt"}, printer.Uri());
  EXPECT_EQ(unrelated.err.find("unfinished"), std::string::npos) << unrelated.err;
  const MergeRun run = RunMerge(dir, {"new.txt"}, printer.Uri());
  EXPECT_EQ(run.end, Exited(0)) << run.err;
  EXPECT_TRUE(std::regex_search(run.err, std::regex("an unfinished run of " + (dir / "old.txt").string() +
                                                    " \\([-0-9: ]+\\) printed 3 of these envelopes to " + std::regex_replace(printer.Uri(), std::regex("[.:/]"), "\\$&") +
                                                    "; this run prints them again \\(--journal .*/\\.envelope-merge/[0-9a-f]{16} would leave them out\\)")))
      << run.err;
}

// A failure ends the run with status 1 even with nothing left to print.
TEST(MergeRuns, APdfThatCannotBeWrittenIsAFailureEveryTime) {
  TempDir dir;
  dir.Write("ENV.DAT", kFixedSettings);
  dir.Write("book.txt", Addresses(400));
  std::filesystem::create_directory(dir / "small");
  const std::vector<std::string> full = {"/usr/bin/unshare", "-m", "sh", "-c",
                                         "mount -t tmpfs -o size=64k tmpfs small && exec \"$@\"", "sh"};
  for (int run = 0; run < 2; ++run) {
    const MergeRun r = RunAs(dir, full, {"--journal", "journal", "book.txt"}, "pdf:small/book.pdf");
    EXPECT_EQ(r.end, Exited(1)) << r.err;
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("0 envelopes printed to pdf:small/book.pdf; 400 not printed"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace envelope::test
