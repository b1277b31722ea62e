#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "appsocket_listener.hpp"
#include "private_cupsd.hpp"
#include "program_measures.hpp"
#include "temp_dir.hpp"
#include "timed_child.hpp"

namespace bench {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr double kRawRatio = 1.00;
constexpr double kPdfRatio = 1.02;
constexpr const char* kSettings = "PROPORTIONAL\r\n12\r\n40\r\n";
constexpr const char* kKeys = "Order Desk\rBox 42\r7 Main Street\rRivertown\rNorth Region\ryn";

// One envelope's trip, from the fork of the program that submits it to the end of the
// connection that brought its last byte to the printer.
struct Trip {
  bool ok = false;
  double seconds = 0;
};

Trip Send(const ChildSpec& spec, envelope::test::AppSocketListener& printer, std::size_t connection) {
  const auto start = envelope::test::Clock::now();
  const ChildEnd end = RunTimed(spec);
  if (!end.exitedZero || !printer.WaitForConnections(connection, 30s)) return {};
  return {true, std::chrono::duration<double>(printer.Connections()[connection - 1].ended - start).count()};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::vector<std::string> ClientEnvironment(const envelope::test::PrivateCupsd& cupsd) {
  std::vector<std::string> environment = {"PATH=/usr/bin:/bin"};
  for (const auto& [name, value] : cupsd.ClientEnvironment()) {
    if (value) environment.push_back(name + "=" + *value);
  }
  return environment;
}

// The document of the scheduler's first job, kept in its spool (PreserveJobFiles).
std::string FirstDocument(const envelope::test::PrivateCupsd& cupsd) {
  std::ifstream in(cupsd.RequestRoot() / "d00001-001", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The program to `queue` against lp of the same document, interleaved `rounds` times, each
// first in every other round; the first run of the program gives lp its document.
BudgetRow Compare(const std::string& measure, const std::string& queue, bool raw, double budget, int rounds) {
  BudgetRow row{measure, "", "", "<= " + FormatFixed(budget, 2) + " x", false};
  envelope::test::PrivateCupsd cupsd("PreserveJobFiles Yes\n");
  envelope::test::AppSocketListener printer;
  if (!cupsd.Start() ||
      !(raw ? cupsd.AddRawQueue(queue, printer.DeviceUri()) : cupsd.AddPdfQueue(queue, printer.DeviceUri()))) {
    row.measured = "error: no private scheduler";
    return row;
  }
  envelope::test::TempDir dir;
  dir.Write("ENV.DAT", kSettings);
  dir.Write("keys", kKeys);
  ChildSpec program = ProgramWithKeys(dir.Path().string(), "cups:" + queue);
  const std::vector<std::string> client = ClientEnvironment(cupsd);
  program.environment.insert(program.environment.end(), client.begin() + 1, client.end());
  std::size_t connections = 0;
  if (!Send(program, printer, ++connections).ok) {
    row.measured = "error: the program's envelope did not arrive";
    return row;
  }
  const std::string document = raw ? "envelope.prn" : "envelope.pdf";  // the scheduler types by name too
  dir.Write(document, FirstDocument(cupsd));
  ChildSpec lp;
  lp.argv = {"/usr/bin/lp", "-d", queue};
  if (raw) lp.argv.insert(lp.argv.end(), {"-o", "raw"});
  lp.argv.push_back((dir / document).string());
  lp.environment = client;
  std::vector<double> ours;
  std::vector<double> peers;
  for (int i = 0; i < rounds; ++i) {
    // Each goes first in every other round: the trip that follows the other's (the scheduler
    // and the cores still busy with it, or idle since) is not always the same one's.
    Trip p;
    Trip l;
    if (i % 2 == 0) {
      p = Send(program, printer, ++connections);
      l = Send(lp, printer, ++connections);
    } else {
      l = Send(lp, printer, ++connections);
      p = Send(program, printer, ++connections);
    }
    if (!p.ok || !l.ok) {
      row.measured = std::string("error: an envelope did not arrive (") + (p.ok ? "lp" : "the program") + ")";
      return row;
    }
    ours.push_back(p.seconds);
    peers.push_back(l.seconds);
  }
  const auto jobs = printer.Connections();
  if (raw && jobs.front().bytes != jobs.back().bytes) {
    row.measured = "error: lp's job differs from the program's";
    return row;
  }
  const double ratio = Median(ours) / Median(peers);
  row.measured = FormatSeconds(Median(ours)) + " = " + FormatFixed(ratio, 2) + " x";
  row.floor = FormatSeconds(Median(peers)) + (raw ? " (lp -o raw)" : " (lp)");
  row.pass = ratio <= budget;
  cupsd.Stop();
  return row;
}

}  // namespace

std::vector<BudgetRow> MeasureCups(int rounds) {
  return {Compare("one envelope to a raw queue, start to last byte at the printer", "raw", true, kRawRatio, rounds),
          Compare("one envelope to a PDF queue, start to last byte at the printer", "pdfq", false, kPdfRatio, rounds)};
}

}  // namespace bench
