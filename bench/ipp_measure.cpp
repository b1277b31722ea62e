// One envelope to a driverless printer itself (LPT1=ipp://), from the start of the program to
// the printer's end of the job, against lp of the same PDF to a driverless queue of the same
// printer (lpadmin -m everywhere) to the printer's end of that job.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driverless_printer.hpp"
#include "private_cupsd.hpp"
#include "private_dns_sd.hpp"
#include "program_measures.hpp"
#include "temp_dir.hpp"
#include "timed_child.hpp"

namespace bench {
namespace {

namespace fs = std::filesystem;
using SystemClock = std::chrono::system_clock;

constexpr double kRatio = 1.00;
constexpr const char* kSettings = "PROPORTIONAL\r\n12\r\n40\r\n";
constexpr const char* kKeys = "Order Desk\rBox 42\r7 Main Street\rRivertown\rNorth Region\ryn";

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The times the printer ended its jobs: its command writes the clock's nanoseconds, one line
// per job, as its last act.
std::vector<double> JobEnds(const fs::path& file) {
  std::vector<double> ends;
  std::ifstream in(file);
  for (long long ns; in >> ns;) ends.push_back(static_cast<double>(ns) / 1e9);
  return ends;
}

double Now() { return std::chrono::duration<double>(SystemClock::now().time_since_epoch()).count(); }

// Waits (bounded) for the printer's `count`th job end, and gives its time.
bool EndOfJob(const fs::path& file, std::size_t count, double& end) {
  using namespace std::chrono_literals;
  const bool ended = envelope::test::WaitUntil([&] { return JobEnds(file).size() >= count; }, 30s);
  if (ended) end = JobEnds(file)[count - 1];
  return ended;
}

}  // namespace

BudgetRow MeasureIpp(int rounds) {
  BudgetRow row{"one envelope to a driverless printer itself, start to the printer's end of the job", "", "",
                "<= " + FormatFixed(kRatio, 2) + " x", false};
  envelope::test::TempDir dir;
  const fs::path ends = dir / "ends.txt";
  dir.Write("job-end.sh", "#!/bin/sh\ndate +%s%N >>" + ends.string() + "\n");
  fs::permissions(dir / "job-end.sh", fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec |
                                          fs::perms::group_read | fs::perms::others_read);
  envelope::test::PrivateDnsSd dnsSd;
  envelope::test::DriverlessPrinterOptions options;
  options.command = (dir / "job-end.sh").string();
  envelope::test::DriverlessPrinter printer(dnsSd, options);
  envelope::test::PrivateCupsd cupsd;
  if (!dnsSd.Start() || !printer.Start() || !cupsd.Start() || !cupsd.AddEverywhereQueue("desk", printer.Uri())) {
    row.measured = "error: no private printer or scheduler";
    return row;
  }
  dir.Write("ENV.DAT", kSettings);
  dir.Write("keys", kKeys);
  const ChildSpec program = ProgramWithKeys(dir.Path().string(), printer.Uri());
  std::size_t jobs = 0;
  double end = 0;
  if (!RunTimed(program).exitedZero || !EndOfJob(ends, ++jobs, end) || printer.Documents().empty()) {
    row.measured = "error: the program's envelope was not printed";
    return row;
  }
  fs::copy_file(printer.Documents().front(), dir / "envelope.pdf");
  ChildSpec lp;
  lp.argv = {"/usr/bin/lp", "-d", "desk", (dir / "envelope.pdf").string()};
  lp.environment = {"PATH=/usr/bin:/bin"};
  for (const auto& [name, value] : cupsd.ClientEnvironment()) {
    if (value) lp.environment.push_back(name + "=" + *value);
  }
  std::vector<double> ours, peers;
  for (int i = 0; i < rounds; ++i) {
    double start = Now();
    if (!RunTimed(program).exitedZero || !EndOfJob(ends, ++jobs, end)) {
      row.measured = "error: an envelope of the program was not printed";
      return row;
    }
    ours.push_back(end - start);
    start = Now();
    if (!RunTimed(lp).exitedZero || !EndOfJob(ends, ++jobs, end)) {
      row.measured = "error: lp's job was not printed";
      return row;
    }
    peers.push_back(end - start);
  }
  const double ratio = Median(ours) / Median(peers);
  row.measured = FormatSeconds(Median(ours)) + " = " + FormatFixed(ratio, 2) + " x";
  row.floor = FormatSeconds(Median(peers)) + " (lp, -m everywhere queue)";
  row.pass = ratio <= kRatio;
  return row;
}

}  // namespace bench
