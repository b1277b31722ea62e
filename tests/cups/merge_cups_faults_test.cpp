// envelope-merge to a queue of a private scheduler, across a first run ended by a fault and the
// reruns of the same command, checked at the printer behind the queue: every envelope once, or
// told as one that may have printed; the only ones allowed missing are those a killed scheduler
// itself lost after it had confirmed them. One table: how the first run ends x where (points
// drawn from a seed printed once; ENVELOPE_MATRIX_SEED repeats them).
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "appsocket_listener.hpp"
#include "e2e.hpp"
#include "merge_steps.hpp"
#include "private_cupsd.hpp"
#include "pty_session.hpp"

namespace envelope::test {
namespace {

using namespace std::chrono_literals;

enum class Ending { Done, Interrupt, Terminate, HangUp, Kill, SchedulerStopped, SchedulerKilled, FullQueue, SchedulerKilledWhileFull };

struct CupsFaultCase {
  const char* name;
  Ending ending;
  int where;  // the envelope whose `sent` entry ends the run; 0: drawn at random
};

constexpr int kCount = 8;




std::map<std::string, std::optional<std::string>> MergeEnvironment(const PrivateCupsd& cupsd) {
  auto environment = cupsd.ClientEnvironment();
  environment["LPT1"] = "cups:office";
  return environment;
}

MergeRun RunAgain(const PrivateCupsd& cupsd, const TempDir& dir) {
  DetachedOptions options;
  options.workingDirectory = dir.Path();
  for (const auto& [name, value] : MergeEnvironment(cupsd)) {
    if (value) options.environment[name] = *value;
  }
  options.stdoutFile = dir / "merge.out";
  options.stderrFile = dir / "merge.err";
  options.argv = {ENVELOPE_MERGE_BINARY, "book.txt"};
  options.timeout = Duration{30000};
  const DetachedEnd end = RunDetached(options);
  return {end.end, ReadFile(dir / "merge.out"), ReadFile(dir / "merge.err")};
}

// What a scheduler killed before it wrote its jobs down comes back without: no job files, no
// job cache.
void ForgetJobs(const PrivateCupsd& cupsd) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(cupsd.RequestRoot(), error)) {
    const char first = entry.path().filename().string()[0];
    if (first == 'c' || first == 'd') std::filesystem::remove(entry.path(), error);
  }
  std::filesystem::remove(cupsd.Dir() / "cache" / "job.cache", error);
}

class CupsFaultMatrix : public ::testing::TestWithParam<CupsFaultCase> {};

TEST_P(CupsFaultMatrix, EveryEnvelopeOnceAtThePrinterAcrossReruns) {
  const CupsFaultCase& c = GetParam();
  std::mt19937 random(MatrixSeed() ^ static_cast<unsigned>(std::hash<std::string>{}(c.name)));
  const int where = c.where != 0 ? c.where : std::uniform_int_distribution<int>(1, kCount)(random);
  SCOPED_TRACE("seed " + std::to_string(MatrixSeed()) + ", ended at envelope " + std::to_string(where));

  const bool small = c.ending == Ending::FullQueue || c.ending == Ending::SchedulerKilledWhileFull;
  PrivateCupsd cupsd(small ? "MaxJobs 3\n" : "");
  AppSocketListener printer;
  ASSERT_TRUE(cupsd.Start());
  ASSERT_TRUE(cupsd.AddRawQueue("office", printer.DeviceUri()));
  // Jobs wait in the queue while the scheduler is stopped or killed, and fill a small one.
  const bool queueHeld = c.ending == Ending::SchedulerKilled || small;
  if (queueHeld) {
    ASSERT_TRUE(cupsd.Admin({"cupsdisable", "office"}));
  }
  TempDir dir;
  dir.Write("ENV.DAT", kFixedSettings);
  dir.Write("book.txt", Addresses(kCount));

  // Confirmed before the scheduler was killed, and not told lost by a run that saw it again: it
  // may have lost them (the run ended before it came back, so no end-of-run check knew).
  std::set<int> lostByTheScheduler;
  {
    PtyOptions options;
    options.argv = {ENVELOPE_MERGE_BINARY, "book.txt"};
    options.workingDirectory = dir.Path();
    options.environment = MergeEnvironment(cupsd);
    options.stderrFile = dir / "first.err";
    PtySession session(options);
    const auto reached = [&] { return JournalEntries(JournalText(dir), "sent").count(where) != 0 || !session.IsRunning(); };
    switch (c.ending) {
      case Ending::Done: break;
      case Ending::Interrupt:
      case Ending::Terminate:
      case Ending::Kill:
        ASSERT_TRUE(session.WaitUntil(reached, Duration{15000}, "the point to end it"));
        session.Signal(c.ending == Ending::Kill ? SIGKILL : c.ending == Ending::Terminate ? SIGTERM : SIGINT);
        break;
      case Ending::HangUp:
        ASSERT_TRUE(session.WaitUntil(reached, Duration{15000}, "the point to end it"));
        session.HangUp();
        break;
      case Ending::SchedulerStopped:
        ASSERT_TRUE(session.WaitUntil(reached, Duration{15000}, "the point to stop the scheduler"));
        cupsd.Signal(SIGSTOP);
        break;
      case Ending::SchedulerKilled:
        ASSERT_TRUE(session.WaitUntil(reached, Duration{15000}, "the point to kill the scheduler"));
        cupsd.Signal(SIGKILL);
        lostByTheScheduler = JournalEntries(JournalText(dir), "done");
        cupsd.Stop();
        ASSERT_TRUE(cupsd.Start());
        break;
      case Ending::FullQueue:
        ASSERT_TRUE(session.WaitUntil([&] { return ReadFile(dir / "first.err").find("Too many active jobs.; waiting") != std::string::npos; },
                                      Duration{15000}, "the wait for room"))
            << ReadFile(dir / "first.err") << cupsd.Run({"lpstat", "-o"}).output;
        ASSERT_TRUE(cupsd.Admin({"cupsenable", "office"}));
        break;
      case Ending::SchedulerKilledWhileFull:
        // The run waits for room and asks again after the scheduler came back without its
        // jobs, which gives their numbers to new ones: the end-of-run check finds them lost,
        // and the rerun prints them.
        ASSERT_TRUE(session.WaitUntil([&] { return ReadFile(dir / "first.err").find("Too many active jobs.; waiting") != std::string::npos; },
                                      Duration{15000}, "the wait for room"))
            << ReadFile(dir / "first.err");
        cupsd.Signal(SIGKILL);
        cupsd.Stop();
        ForgetJobs(cupsd);
        ASSERT_TRUE(cupsd.Start());
        ASSERT_TRUE(cupsd.Admin({"cupsenable", "office"}));
        break;
    }
    const ProcessEnd end = session.WaitForExit(Duration{30000});
    if (c.ending == Ending::SchedulerStopped) cupsd.Signal(SIGCONT);
    ASSERT_NE(end, kStillRunning);
    if (c.ending == Ending::Done || c.ending == Ending::FullQueue) {
      EXPECT_EQ(end, Exited(0)) << ReadFile(dir / "first.err") << cupsd.ReadLog();
    }
  }
  if (queueHeld) {
    ASSERT_TRUE(cupsd.Admin({"cupsenable", "office"}));
  }

  std::string told = ReadFile(dir / "first.err");
  for (int rerun = 0; rerun < 3; ++rerun) {
    const MergeRun run = RunAgain(cupsd, dir);
    told += run.err;
    if (run.end == Exited(0) || run.err.find("not printed") == std::string::npos) break;
  }
  // Whatever the scheduler still holds goes to the printer before it is counted.
  ASSERT_TRUE(WaitUntil([&] { return cupsd.Run({"lpstat", "-o"}).output.empty(); }, Duration{30000}))
      << cupsd.Run({"lpstat", "-o"}).output << cupsd.ReadLog();
  std::set<int> uncertain;
  const std::regex mayHave("envelope ([0-9]+) \\(Person ([0-9]+)\\) may have printed");
  for (auto m = std::sregex_iterator(told.begin(), told.end(), mayHave); m != std::sregex_iterator(); ++m) {
    EXPECT_EQ((*m)[1], (*m)[2]);
    uncertain.insert(std::stoi((*m)[1]));
  }
  const auto jobs = printer.Connections();
  for (int k = 1; k <= kCount; ++k) {
    int held = 0;
    for (const auto& job : jobs) held += job.bytes == TenthJob(k) ? 1 : 0;
    if (uncertain.count(k) != 0 || lostByTheScheduler.count(k) != 0) {
      EXPECT_LE(held, 1) << "envelope " << k << "\n" << told;
    } else {
      EXPECT_EQ(held, 1) << "envelope " << k << "\n" << told << cupsd.ReadLog();
    }
  }
  EXPECT_LE(jobs.size(), static_cast<std::size_t>(kCount)) << told;
  cupsd.Stop();
}

INSTANTIATE_TEST_SUITE_P(
    Merge, CupsFaultMatrix,
    ::testing::Values(CupsFaultCase{"Done", Ending::Done, 0},
                      CupsFaultCase{"Interrupted", Ending::Interrupt, 0},
                      CupsFaultCase{"Terminated", Ending::Terminate, 0},
                      CupsFaultCase{"HungUp", Ending::HangUp, 0},
                      CupsFaultCase{"Killed", Ending::Kill, 0},
                      CupsFaultCase{"KilledAtTheLast", Ending::Kill, kCount},
                      CupsFaultCase{"SchedulerStopped", Ending::SchedulerStopped, 0},
                      CupsFaultCase{"SchedulerKilledAndRestarted", Ending::SchedulerKilled, 0},
                      CupsFaultCase{"FullQueue", Ending::FullQueue, 0},
                      CupsFaultCase{"SchedulerKilledWhileTheQueueIsFull", Ending::SchedulerKilledWhileFull, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace envelope::test
