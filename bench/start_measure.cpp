#include <algorithm>
#include <chrono>
#include <vector>

#include "first_screen.hpp"
#include "peer_picture.hpp"
#include "program_measures.hpp"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;
using envelope::test::Duration;

constexpr double kBudgetRatio = 1.00;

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

}  // namespace

BudgetRow MeasureStart(int rounds, const std::filesystem::path& picture) {
  BudgetRow row{"exec to first complete screen, 256 colours (median of " + std::to_string(rounds) + ")", "", "",
                "<= " + FormatFixed(kBudgetRatio, 2) + " x ncurses peer", false};
  envelope::test::TempDir dir;
  WriteStandardSettings(dir);
  const envelope::test::PtyOptions program = ProgramOn256Colours(dir);
  const envelope::test::PtyOptions peer = PeerOnTerminal(program, picture);

  std::vector<double> peerTimes;
  std::vector<double> programTimes;
  for (int i = 0; i < rounds; ++i) {
    const double f = TimeToFirstScreen(peer);
    const double p = TimeToFirstScreen(program);
    if (f < 0 || p < 0) {
      row.measured = "error: no screen";
      return row;
    }
    peerTimes.push_back(f);
    programTimes.push_back(p);
  }
  const double peerMedian = Median(peerTimes);
  const double programMedian = Median(programTimes);
  const double ratio = programMedian / peerMedian;
  row.measured = FormatSeconds(programMedian) + " = " + FormatFixed(ratio, 2) + " x peer";
  row.floor = FormatSeconds(peerMedian);
  row.pass = ratio <= kBudgetRatio;
  return row;
}

}  // namespace bench
