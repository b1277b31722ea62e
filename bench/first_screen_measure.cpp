#include <algorithm>
#include <optional>
#include <string>
#include <chrono>
#include <fstream>
#include <vector>

#include "first_screen.hpp"
#include "program_measures.hpp"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;
using envelope::test::Duration;

constexpr double kTimeBudget = 1.00;
constexpr Duration kQuiet{200};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Seconds from starting the session (fork, exec) until the first screen shows; negative when
// it never did.
double TimeToFirstScreen(const envelope::test::PtyOptions& options) {
  const auto start = Clock::now();
  envelope::test::PtySession session(options);
  if (!session.WaitUntil([&] { return FirstScreenShown(session.Screen()); }, Duration{5000})) return -1;
  return std::chrono::duration<double>(Clock::now() - start).count();  // the session ends the program
}

constexpr long kStartPeakKilobytes = 3 * 1024;

struct Drawn {
  std::size_t bytes = 0;
  std::vector<std::string> text;
  std::vector<std::string> colours;
  long peakKilobytes = -1;  // VmHWM at the first prompt
};

long PeakKilobytes(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// The whole first screen of `options`: its bytes once the terminal is quiet, and its cells.
std::optional<Drawn> DrawFirstScreen(const envelope::test::PtyOptions& options) {
  envelope::test::PtySession session(options);
  if (!session.WaitUntil([&] { return FirstScreenShown(session.Screen()); }, Duration{5000}) ||
      !session.WaitForQuiet(kQuiet)) {
    return std::nullopt;
  }
  return Drawn{session.Output().size(), session.Screen().TextRows(), session.Screen().ColourRows(),
               PeakKilobytes(session.Pid())};
}

std::string Where(const PeerTerminal& terminal, const std::string& locale) {
  return "80 x 25, TERM=" + terminal.term + ", LANG=" + locale;
}

}  // namespace

// The peer draws only the finished screen; the program draws each step as it happens, so the
// panel cells under the stamp and the field (196 of them) go out twice. Where a cell costs one
// byte (reverse-video blanks on vt100) and the peer pays nothing for colours, that is about 5%.
const std::vector<PeerTerminal>& PeerTerminals() {
  static const std::vector<PeerTerminal> terminals = {
      {"xterm-256color", 1.05}, {"tmux-256color", 1.05}, {"screen", 1.05},
      {"linux", 1.05},          {"vt100", 1.10},         {"xterm-kitty", 1.05},
  };
  return terminals;
}

const std::vector<std::string>& FirstScreenLocales() {
  static const std::vector<std::string> locales = {"C.UTF-8", "C"};
  return locales;
}

namespace {

std::vector<BudgetRow> MeasureFirstScreen(const PeerTerminal& terminal, const std::string& locale, int rounds,
                                          long& peakKilobytes) {
  BudgetRow bytesRow{"first main screen, terminal bytes (" + Where(terminal, locale) + ")", "", "",
                     "<= " + FormatFixed(terminal.bytesBudget, 2) + " x ncurses peer", false};
  BudgetRow timeRow{"exec to first complete screen (" + Where(terminal, locale) + ", median of " +
                        std::to_string(rounds) + ")",
                    "", "", "<= " + FormatFixed(kTimeBudget, 2) + " x ncurses peer", false};
  envelope::test::TempDir dir;
  WriteStandardSettings(dir);
  envelope::test::PtyOptions program = ProgramOn256Colours(dir);
  program.environment["TERM"] = terminal.term;
  program.environment["LANG"] = locale;
  const envelope::test::PtyOptions peer = PeerOnTerminal(program);

  const std::optional<Drawn> programScreen = DrawFirstScreen(program);
  const std::optional<Drawn> peerScreen = DrawFirstScreen(peer);
  if (!programScreen || !peerScreen) {
    bytesRow.measured = timeRow.measured = !programScreen ? "error: no first screen" : "error: the peer drew none";
    return {bytesRow, timeRow};
  }
  peakKilobytes = std::max(peakKilobytes, programScreen->peakKilobytes);
  const bool same = programScreen->text == peerScreen->text && programScreen->colours == peerScreen->colours;
  const double bytesRatio = static_cast<double>(programScreen->bytes) / static_cast<double>(peerScreen->bytes);
  bytesRow.measured = std::to_string(programScreen->bytes) + " B = " + FormatFixed(bytesRatio, 2) + " x peer";
  bytesRow.floor = std::to_string(peerScreen->bytes) + " B" + (same ? "" : " (other cells!)");
  bytesRow.pass = same && bytesRatio <= terminal.bytesBudget;

  std::vector<double> peerTimes;
  std::vector<double> programTimes;
  for (int i = 0; i < rounds; ++i) {
    const double f = TimeToFirstScreen(peer);
    const double p = TimeToFirstScreen(program);
    if (f < 0 || p < 0) {
      timeRow.measured = "error: no screen";
      return {bytesRow, timeRow};
    }
    peerTimes.push_back(f);
    programTimes.push_back(p);
  }
  const double peerMedian = Median(peerTimes);
  const double programMedian = Median(programTimes);
  const double ratio = programMedian / peerMedian;
  timeRow.measured = FormatSeconds(programMedian) + " = " + FormatFixed(ratio, 2) + " x peer";
  timeRow.floor = FormatSeconds(peerMedian);
  timeRow.pass = same && ratio <= kTimeBudget;
  return {bytesRow, timeRow};
}

}  // namespace

std::vector<BudgetRow> MeasureFirstScreens(int rounds) {
  std::vector<BudgetRow> rows;
  long peak = -1;
  for (const PeerTerminal& terminal : PeerTerminals()) {
    for (const std::string& locale : FirstScreenLocales()) {
      for (BudgetRow& row : MeasureFirstScreen(terminal, locale, rounds, peak)) rows.push_back(std::move(row));
    }
  }
  BudgetRow memory{"peak memory at the first screen (the most of the terminals and locales above)", "", "-",
                   "<= " + std::to_string(kStartPeakKilobytes / 1024) + " MB", false};
  memory.measured = peak < 0 ? "error: not read" : std::to_string(peak) + " kB";
  memory.pass = peak >= 0 && peak <= kStartPeakKilobytes;
  rows.push_back(memory);
  return rows;
}

}  // namespace bench
