#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "program_measures.hpp"
#include "temp_dir.hpp"
#include "timed_child.hpp"

namespace bench {
namespace {

constexpr std::size_t kMegabyte = 1 << 20;
constexpr std::size_t kTimedField = 100 * kMegabyte;
constexpr std::size_t kLargeField = 1024 * kMegabyte;
constexpr double kBudgetRatio = 2.0;
constexpr long kPeakBudgetKilobytes = 64 * 1024;
constexpr long kLargePeakBudgetKilobytes = 8 * 1024;

// ENV.DAT with a first field of `size` letters, then the two usual numbers.
void WriteLongFirstField(const std::filesystem::path& file, std::size_t size) {
  std::ofstream out(file, std::ios::binary);
  const std::string chunk(kMegabyte, 'P');
  for (std::size_t left = size; left > 0; left -= std::min(left, chunk.size())) {
    out.write(chunk.data(), static_cast<std::streamsize>(std::min(left, chunk.size())));
  }
  out << "\r\n12\r\n40\r\n";
}

// The program reads the settings, takes five empty lines from standard input and ends without
// a failure when the keys run out at "OK to Print Y/N".
ChildSpec ProgramIn(const envelope::test::TempDir& dir) {
  dir.Write("keys", "\r\r\r\r\r");
  return ProgramWithKeys(dir.Path().string(), "/dev/null");
}

std::string Megabytes(long kilobytes) { return FormatFixed(static_cast<double>(kilobytes) / 1024, 1) + " MB"; }

}  // namespace

std::vector<BudgetRow> MeasureSettings(int rounds) {
  BudgetRow timed{"100 MB first settings field, fork to exit", "", "",
                  "<= " + FormatFixed(kBudgetRatio, 2) + " x floor, <= " + Megabytes(kPeakBudgetKilobytes), false};
  BudgetRow large{"1 GB first settings field, peak memory", "", "", "<= " + Megabytes(kLargePeakBudgetKilobytes),
                  false};
  envelope::test::TempDir dir;
  const std::filesystem::path file = dir / "ENV.DAT";
  WriteLongFirstField(file, kTimedField);

  ChildSpec floor;
  floor.argv = {FLOOR_SETTINGS_READER, file.string()};
  const ChildSpec program = ProgramIn(dir);
  double bestFloor = std::numeric_limits<double>::infinity();
  double bestProgram = bestFloor;
  long peak = 0;
  for (int i = 0; i < rounds; ++i) {
    const ChildEnd f = RunTimed(floor);
    const ChildEnd p = RunTimed(program);
    if (!f.exitedZero || !p.exitedZero) {
      timed.measured = "error: a run failed";
      large.measured = timed.measured;
      return {timed, large};
    }
    bestFloor = std::min(bestFloor, f.seconds);
    bestProgram = std::min(bestProgram, p.seconds);
    peak = std::max(peak, p.peakKilobytes);
  }
  const double ratio = bestProgram / bestFloor;
  timed.measured = FormatSeconds(bestProgram) + " = " + FormatFixed(ratio, 2) + " x floor, peak " + Megabytes(peak);
  timed.floor = FormatSeconds(bestFloor);
  timed.pass = ratio <= kBudgetRatio && peak <= kPeakBudgetKilobytes;

  // The standard file for comparison, then the 1 GB field.
  dir.Write("ENV.DAT", envelope::test::kStandardSettings);
  const ChildEnd standard = RunTimed(program);
  WriteLongFirstField(file, kLargeField);
  const ChildEnd p = RunTimed(program);
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  if (!standard.exitedZero || !p.exitedZero) {
    large.measured = "error: a run failed";
    return {timed, large};
  }
  large.measured = "peak " + Megabytes(p.peakKilobytes) + " in " + FormatSeconds(p.seconds);
  large.floor = "standard file: " + Megabytes(standard.peakKilobytes);
  large.pass = p.peakKilobytes <= kLargePeakBudgetKilobytes;
  return {timed, large};
}

}  // namespace bench
