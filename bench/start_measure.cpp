#include <algorithm>
#include <chrono>
#include <vector>

#include "first_screen.hpp"
#include "program_measures.hpp"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;
using e2e::Duration;

constexpr double kBudgetExtra = 5e-3;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Seconds from starting the session (fork, exec) until `done` holds; negative when it never did.
template <typename Done>
double TimeUntil(const e2e::PtyOptions& options, Done done) {
  const auto start = Clock::now();
  e2e::PtySession session(options);
  if (!session.WaitUntil([&] { return done(session); }, Duration{5000})) return -1;
  return std::chrono::duration<double>(Clock::now() - start).count();  // the session ends the program
}

}  // namespace

BudgetRow MeasureStart(int rounds) {
  BudgetRow row{"exec to first complete screen (median of " + std::to_string(rounds) + ")", "", "",
                "<= floor + " + FormatSeconds(kBudgetExtra, true), false};
  e2e::TempDir dir;
  WriteStandardSettings(dir);
  e2e::PtyOptions program = ProgramOnTerminal(dir);
  e2e::PtyOptions floor = program;
  floor.argv = {FLOOR_ONE_BYTE};

  std::vector<double> floorTimes;
  std::vector<double> programTimes;
  for (int i = 0; i < rounds; ++i) {
    const double f = TimeUntil(floor, [](e2e::PtySession& s) { return !s.Output().empty(); });
    const double p = TimeUntil(program, [](e2e::PtySession& s) { return FirstScreenShown(s.Screen()); });
    if (f < 0 || p < 0) {
      row.measured = "error: no screen";
      return row;
    }
    floorTimes.push_back(f);
    programTimes.push_back(p);
  }
  const double floorMedian = Median(floorTimes);
  const double programMedian = Median(programTimes);
  const double extra = programMedian - floorMedian;
  row.measured = FormatSeconds(programMedian) + " = floor + " + FormatSeconds(extra);
  row.floor = FormatSeconds(floorMedian);
  row.pass = extra <= kBudgetExtra;
  return row;
}

}  // namespace bench
