// One table of measures: each row what was measured, its floor where it has one, the budget
// and whether the measure keeps it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace bench {

struct BudgetRow {
  std::string measure;
  std::string measured;
  std::string floor;  // "-" where the budget is absolute
  std::string budget;
  bool pass = false;
};

// A Markdown table, so that it can be pasted as it stands.
void PrintTable(const std::vector<BudgetRow>& rows, std::ostream& out);

// A measured time in three significant digits ("812 ns", "3.41 us", "12.0 ms", "1.05 s"), or
// a budget as it stands ("1 us", "10 ms").
std::string FormatSeconds(double seconds, bool exact = false);
std::string FormatFixed(double value, int decimals);

}  // namespace bench
