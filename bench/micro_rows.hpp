// Runs the registered micro-benchmarks and turns each into a row with its time budget.
#pragma once

#include <vector>

#include "budget_table.hpp"

namespace bench {

// `argc`/`argv` may hold Google Benchmark's own flags (--benchmark_filter=...).
std::vector<BudgetRow> RunMicroBenchmarks(int argc, char** argv);

}  // namespace bench
