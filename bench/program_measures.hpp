// Measures of the whole program, each beside its floor in the same run.
#pragma once

#include <vector>

#include "budget_table.hpp"

namespace bench {

// A job of 1,000,000 empty lines to /dev/null against a C program making the same one-byte
// write calls; best of `rounds` interleaved runs of each.
BudgetRow MeasurePrintJob(int rounds);

// On an 80 x 25 pseudo-terminal: the terminal bytes of the first complete main screen, the CPU
// used while waiting 3 s at the first prompt, and the terminal bytes per typed character.
std::vector<BudgetRow> MeasureScreen();

// Exec to the first complete main screen against exec of a C program printing one byte, both
// on a pseudo-terminal; medians of `rounds` interleaved runs.
BudgetRow MeasureStart(int rounds);

}  // namespace bench
