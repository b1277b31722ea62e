/*
 * Lays out the rows of the benchmarks as an aligned Markdown table and turns numbers into the
 * short texts that fill it. PrintTable goes over the rows twice, first for the column widths and
 * then to print. The measures build their cells beforehand with FormatSeconds and FormatFixed.
 */
#include "budget_table.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

namespace bench {
namespace {

constexpr std::array<const char*, 5> kHeadings = {"measure", "measured", "floor", "budget", "result"};

// The order of the cells has to match kHeadings.
std::array<std::string, 5> Cells(const BudgetRow& row) {
  return {row.measure, row.measured, row.floor, row.budget, row.pass ? "PASS" : "MISS"};
}

// Each width must be at least the size of its cell, or the subtraction wraps around. Sizes count
// bytes.
void PrintLine(const std::array<std::string, 5>& cells, const std::array<std::size_t, 5>& widths, std::ostream& out) {
  out << '|';
  for (std::size_t i = 0; i < cells.size(); ++i) {
    out << ' ' << cells[i] << std::string(widths[i] - cells[i].size(), ' ') << " |";
  }
  out << '\n';
}

// Three significant digits for values below 1000: "205", "4.83", "1.10".
std::string Significant(double value) {
  // The limits sit where rounding would add a digit: 9.996 in two decimals would read "10.00", so
  // from 9.995 on it gets one decimal, "10.0".
  const double magnitude = value < 0 ? -value : value;
  return FormatFixed(value, magnitude >= 99.95 ? 0 : magnitude >= 9.995 ? 1 : 2);
}

}  // namespace

void PrintTable(const std::vector<BudgetRow>& rows, std::ostream& out) {
  std::array<std::size_t, 5> widths{};
  for (std::size_t i = 0; i < kHeadings.size(); ++i) widths[i] = std::string(kHeadings[i]).size();
  for (const BudgetRow& row : rows) {
    const auto cells = Cells(row);
    for (std::size_t i = 0; i < cells.size(); ++i) widths[i] = std::max(widths[i], cells[i].size());
  }
  PrintLine({kHeadings[0], kHeadings[1], kHeadings[2], kHeadings[3], kHeadings[4]}, widths, out);
  std::array<std::string, 5> rule;
  for (std::size_t i = 0; i < rule.size(); ++i) rule[i] = std::string(widths[i], '-');
  PrintLine(rule, widths, out);
  for (const BudgetRow& row : rows) PrintLine(Cells(row), widths, out);
}

std::string FormatFixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string FormatSeconds(double seconds, bool exact) {
  // The largest unit that keeps the value below 1000.
  constexpr std::array<std::pair<double, const char*>, 3> kUnits = {{{1e-9, " ns"}, {1e-6, " us"}, {1e-3, " ms"}}};
  const double magnitude = seconds < 0 ? -seconds : seconds;
  double unit = 1;
  const char* name = " s";
  for (const auto& [size, unitName] : kUnits) {
    // The limit is 999.5 and not 1000 because of rounding: 999.6 us would print as "1000 us", so
    // it moves on to "1.00 ms". An infinite time matches no unit and prints as "inf s".
    if (magnitude < 999.5 * size) {
      unit = size;
      name = unitName;
      break;
    }
  }
  if (!exact) return Significant(seconds / unit) + name;
  char text[64];
  std::snprintf(text, sizeof text, "%g", seconds / unit);
  return text + std::string(name);
}

}  // namespace bench
