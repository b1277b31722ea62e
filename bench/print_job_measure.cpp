#include <algorithm>
#include <filesystem>
#include <limits>
#include <string>

#include "program_measures.hpp"
#include "temp_dir.hpp"
#include "timed_child.hpp"

namespace bench {
namespace {

constexpr double kBudgetRatio = 1.05;
constexpr const char* kMillionLines = "PROPORTIONAL\r\n1000000\r\n40\r\n";
// Five empty address lines, "y" to print, "n" for no other envelope.
constexpr const char* kKeys = "\r\r\r\r\ryn";

}  // namespace

BudgetRow MeasurePrintJob(int rounds) {
  BudgetRow row{"job of 1,000,000 empty lines to /dev/null", "", "", "<= " + FormatFixed(kBudgetRatio, 2) + " x floor",
                false};
  envelope::test::TempDir dir;
  dir.Write("ENV.DAT", kMillionLines);
  dir.Write("keys", kKeys);

  // The job once into a file: the floor writes exactly its bytes.
  const std::filesystem::path job = dir / "job.prn";
  const ChildEnd captured = RunTimed(ProgramWithKeys(dir.Path().string(), "file:" + job.string()));
  std::error_code error;
  const auto jobBytes = std::filesystem::file_size(job, error);
  if (!captured.exitedZero || error || jobBytes < 2'000'000) {
    row.measured = "error: the job was not printed";
    return row;
  }

  ChildSpec floor;
  floor.argv = {FLOOR_PRINT_JOB, job.string(), "/dev/null"};
  const ChildSpec program = ProgramWithKeys(dir.Path().string(), "/dev/null");
  double bestFloor = std::numeric_limits<double>::infinity();
  double bestProgram = bestFloor;
  for (int i = 0; i < rounds; ++i) {
    const ChildEnd f = RunTimed(floor);
    const ChildEnd p = RunTimed(program);
    if (!f.exitedZero || !p.exitedZero) {
      row.measured = "error: a run failed";
      return row;
    }
    bestFloor = std::min(bestFloor, f.seconds);
    bestProgram = std::min(bestProgram, p.seconds);
  }
  const double ratio = bestProgram / bestFloor;
  row.measure += " (" + std::to_string(jobBytes) + " one-byte writes)";
  row.measured = FormatSeconds(bestProgram) + " = " + FormatFixed(ratio, 2) + " x floor";
  row.floor = FormatSeconds(bestFloor);
  row.pass = ratio <= kBudgetRatio;
  return row;
}

}  // namespace bench
