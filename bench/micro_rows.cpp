#include "micro_rows.hpp"

#include <benchmark/benchmark.h>

#include <array>
#include <map>
#include <string>

namespace bench {
namespace {

// Budgets per call, from a cost per unit of work: 1 us a number; 10 ns a settings byte; 10 us
// a group (about 40 ns for each of the 255 cells echoed); 12.5 ns a cell of screen text;
// 100 ns a cell rendered.
struct MicroBudget {
  const char* benchmark;
  const char* measure;
  double seconds;  // per iteration, against the median of the repetitions
};

constexpr std::array<MicroBudget, 5> kBudgets = {{
    {"BM_NumericPrintForm", "NumericPrintForm, one number", 1e-6},
    {"BM_ParseSettingsLongFirstField", "ParseSettings, 1 MB first field", 10e-3},
    {"BM_ApplyGroupOf16To239", "ApplyGroup of 16 to a 239-character line", 10e-6},
    {"BM_WriteFullRow", "WriteText of a full row to the screen model", 1e-6},
    {"BM_RenderFullScreenChange", "Render of a full-screen change (24-bit colour)", 200e-6},
}};

constexpr int kRepetitions = 3;

// Keeps the median of every benchmark's repetitions; prints nothing.
class CollectingReporter final : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) {
        errors[run.run_name.function_name] = run.error_message;
        continue;
      }
      if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
      medians[run.run_name.function_name] = run;
    }
  }
  std::map<std::string, Run> medians;
  std::map<std::string, std::string> errors;
};

}  // namespace

std::vector<BudgetRow> RunMicroBenchmarks(int argc, char** argv) {
  std::string repetitions = "--benchmark_repetitions=" + std::to_string(kRepetitions);
  std::string aggregatesOnly = "--benchmark_report_aggregates_only=true";
  std::vector<char*> args(argv, argv + argc);
  args.insert(args.begin() + (argc > 0 ? 1 : 0), {repetitions.data(), aggregatesOnly.data()});
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::vector<BudgetRow> rows;
  for (const MicroBudget& budget : kBudgets) {
    BudgetRow row{budget.measure, "not run", "-", "<= " + FormatSeconds(budget.seconds, true), false};
    if (const auto error = reporter.errors.find(budget.benchmark); error != reporter.errors.end()) {
      row.measured = "error: " + error->second;
    } else if (const auto found = reporter.medians.find(budget.benchmark); found != reporter.medians.end()) {
      const auto& run = found->second;
      const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      row.measured = FormatSeconds(seconds);
      if (const auto bytes = run.counters.find("bytes"); bytes != run.counters.end()) {
        row.measured += ", " + FormatFixed(bytes->second.value, 0) + " B";
      }
      row.pass = seconds <= budget.seconds;
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace bench
