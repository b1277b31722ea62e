// envelope_bench: the micro-benchmarks and the whole-program measures, as one table of
// budgets. Exits 1 when any measure misses its budget.
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <string>
#include <iostream>
#include <vector>

#include "budget_table.hpp"
#include "micro_rows.hpp"
#include "program_measures.hpp"

namespace {

constexpr int kJobRounds = 11;
constexpr int kStartRounds = 41;
constexpr int kSettingsRounds = 5;
constexpr int kPdfRounds = 5;
constexpr int kMergeRounds = 3;
constexpr int kPreviewPairs = 15;
constexpr int kCupsRounds = 41;
constexpr int kIppRounds = 7;

}  // namespace

int main(int argc, char** argv) {
  std::vector<bench::BudgetRow> rows;
  try {
    // ENVELOPE_BENCH_ROWS=cups: the print queue rows alone (their peers are measured with them);
    // =first-screen: the first screen against the ncurses peer alone; =merge: envelope-merge's rows;
    // =ipp: the driverless printer's row; =pdf: envelope-preview to PDF against cupsfilter.
    struct Group {
      const char* name;
      std::vector<bench::BudgetRow> (*measure)();
    };
    static const Group kGroups[] = {
        {"cups", [] { return bench::MeasureCups(kCupsRounds); }},
        {"first-screen", [] { return bench::MeasureFirstScreens(kStartRounds); }},
        {"merge", [] { return bench::MeasureMerge(kMergeRounds); }},
        {"pdf", [] { return bench::MeasurePreviewPdf(kPreviewPairs); }},
        {"ipp", [] { return std::vector<bench::BudgetRow>{bench::MeasureIpp(kIppRounds)}; }},
    };
    const char* only = std::getenv("ENVELOPE_BENCH_ROWS");
    for (const Group& g : kGroups) {
      if (only == nullptr || std::string(only) != g.name) continue;
      rows = g.measure();
      bench::PrintTable(rows, std::cout);
      return std::all_of(rows.begin(), rows.end(), [](const bench::BudgetRow& row) { return row.pass; }) ? 0 : 1;
    }
    rows = bench::RunMicroBenchmarks(argc, argv);
    rows.push_back(bench::MeasurePrintJob(kJobRounds));
    rows.push_back(bench::MeasurePdfRun(kPdfRounds));
    for (const auto& row : bench::MeasurePreviewPdf(kPreviewPairs)) rows.push_back(row);
    for (const auto& row : bench::MeasureScreen()) rows.push_back(row);
    for (const auto& row : bench::MeasureFirstScreens(kStartRounds)) rows.push_back(row);
    for (const auto& row : bench::MeasureSettings(kSettingsRounds)) rows.push_back(row);
    for (const auto& row : bench::MeasureMerge(kMergeRounds)) rows.push_back(row);
    for (const auto& row : bench::MeasureCups(kCupsRounds)) rows.push_back(row);
    rows.push_back(bench::MeasureIpp(kIppRounds));
  } catch (const std::exception& e) {
    std::cerr << "envelope_bench: " << e.what() << '\n';
    return 2;
  }
  bench::PrintTable(rows, std::cout);
  for (const auto& row : rows) {
    if (!row.pass) return 1;
  }
  return 0;
}
