/*
 * Keeps the papers' dimensions, names and PCL codes in one table that the three lookups scan from
 * the top. The two lookups from outside input report an unknown value as nullopt, while SizeOf has
 * no failure result.
 */
#include "pcl/page.hpp"

#include <array>
#include <cstddef>

namespace envelope::pcl {
namespace {

// Inch papers keep their logical page 0.25 in (75 dots) from the edges in portrait and 60 dots
// in landscape; metric papers 71 and 59 dots.
constexpr std::array<PaperSize, 6> kPapers = {{
    {Paper::Letter, "letter", 2, 2550, 3300, 60, 75},
    {Paper::A4, "a4", 26, 2480, 3507, 59, 71},
    {Paper::Com10, "com10", 81, 1237, 2850, 60, 75},
    {Paper::Monarch, "monarch", 80, 1162, 2250, 60, 75},
    {Paper::DL, "dl", 90, 1299, 2598, 59, 71},
    {Paper::C5, "c5", 91, 1913, 2704, 59, 71},
}};

// Folds only `a` to lower case, so `b` must already be lower case, as the table's names are:
// "COM10" matches "com10".
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

}  // namespace

const PaperSize& SizeOf(Paper paper) {
  for (const PaperSize& size : kPapers) {
    if (size.paper == paper) return size;
  }
  // A value without a row gets Letter's size, so a new Paper needs its own row.
  return kPapers.front();
}

std::optional<Paper> PaperFromName(std::string_view name) {
  for (const PaperSize& size : kPapers) {
    if (SameLetters(name, size.name)) return size.paper;
  }
  return std::nullopt;
}

std::optional<Paper> PaperFromPclCode(int code) {
  for (const PaperSize& size : kPapers) {
    if (code == size.pclCode) return size.paper;
  }
  return std::nullopt;
}

}  // namespace envelope::pcl
