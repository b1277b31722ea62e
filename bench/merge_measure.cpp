#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "appsocket_listener.hpp"
#include "program_measures.hpp"
#include "temp_dir.hpp"
#include "timed_child.hpp"

namespace bench {
namespace {

constexpr double kAgainstKeysRatio = 1.2;
constexpr double kSocketAgainstKeysRatio = 1.5;
constexpr double kLinearRatio = 11.0;  // ten times the envelopes
constexpr double kLatin2Ratio = 1.1;
constexpr double kPdfAgainstFileRatio = 1.5;
constexpr int kPdfPairs = 11;
constexpr long kMostKilobytes = 64 * 1024;
constexpr const char* kSettings = "PROPORTIONAL\r\n10\r\n40\r\n";

std::string Csv(int envelopes) {
  std::string text = "First Name,Last Name,Street,City,State,ZIP\n";
  for (int k = 1; k <= envelopes; ++k) {
    const std::string n = std::to_string(k);
    text += "Anna " + n + ",M\xC3\xBCller,\"" + n + " Main Street, Flat 2\",Rivertown,NR," + n + "\n";
  }
  return text;
}

// A book of Czech names (the name line ISO 8859-2 on the printer), of Czech names and places
// (every line), or the same in ASCII.
enum class Czech { None, Names, Everything };
std::string NamesCsv(int envelopes, Czech czech) {
  std::string text = "First Name,Last Name,Street,City,ZIP\n";
  const bool names = czech != Czech::None;
  const bool places = czech == Czech::Everything;
  const char* first = names ? "Anton\xC3\xADn" : "Antonin";
  const char* last = names ? "Dvo\xC5\x99\xC3\xA1k" : "Dvorak";
  const char* street = places ? "\xC5\xBDi\xC5\xBEkova" : "Zizkova";
  const char* city = places ? "\xC5\x98\xC3\xAD\xC4\x8D" "any" : "Ricany";
  for (int k = 1; k <= envelopes; ++k) {
    const std::string n = std::to_string(k);
    text += std::string(first) + " " + n + "," + last + "," + street + " " + n + "," + city + "," + n + "\n";
  }
  return text;
}

// The same addresses typed into the interactive program (code page 437).
std::string Keys(int envelopes) {
  std::string keys;
  for (int k = 1; k <= envelopes; ++k) {
    const std::string n = std::to_string(k);
    if (k > 1) keys += "Y";
    keys += "Anna " + n + " M\x81ller\r" + n + " Main Street, Flat 2\rRivertown NR " + n + "\r\r\rY";
  }
  return keys + "N";
}

ChildSpec Merge(const envelope::test::TempDir& dir, const std::vector<std::string>& args, const std::string& lpt1) {
  ChildSpec spec;
  spec.argv = {ENVELOPE_MERGE_BINARY};
  spec.argv.insert(spec.argv.end(), args.begin(), args.end());
  spec.environment = {"PATH=/usr/bin:/bin", "LPT1=" + lpt1};
  spec.directory = dir.Path().string();
  return spec;
}

// The best of `rounds` runs; infinity when one fails.
double Best(const ChildSpec& spec, int rounds) {
  double best = std::numeric_limits<double>::infinity();
  for (int i = 0; i < rounds; ++i) {
    const ChildEnd end = RunTimed(spec);
    if (!end.exitedZero) return std::numeric_limits<double>::infinity();
    best = std::min(best, end.seconds);
  }
  return best;
}

// The best of `rounds` runs of each, run in turn; the second infinity when one fails.
struct BestPair {
  double first = std::numeric_limits<double>::infinity();
  double second = std::numeric_limits<double>::infinity();
};
BestPair BestInTurn(const ChildSpec& first, const ChildSpec& second, int rounds) {
  BestPair best;
  bool failed = false;
  for (int i = 0; i < rounds; ++i) {
    const ChildEnd a = RunTimed(first);
    const ChildEnd b = RunTimed(second);
    failed = failed || !a.exitedZero || !b.exitedZero;
    best.first = std::min(best.first, a.seconds);
    best.second = std::min(best.second, b.seconds);
  }
  if (failed) best.second = std::numeric_limits<double>::infinity();
  return best;
}

BudgetRow Linear(const char* measure, double small, double large) {
  BudgetRow row{measure, "", "", "<= " + FormatFixed(kLinearRatio, 0) + " x", false};
  const double ratio = large / small;
  row.measured = FormatSeconds(large) + " = " + FormatFixed(ratio, 2) + " x";
  row.floor = FormatSeconds(small) + " (1,000)";
  row.pass = ratio <= kLinearRatio;
  return row;
}

// The same against a network printer on the loopback interface, one connection per envelope:
// the journal on the disk says "sent" before each envelope's last byte and is made durable
// once the printer has hung up (fsynced per envelope, as paper is spent).
BudgetRow AgainstKeysAtANetworkPrinter(const envelope::test::TempDir& dir, int rounds) {
  BudgetRow row{"envelope-merge: 10,000 envelopes from a CSV to socket:// (journal on the disk)", "", "",
                "<= " + FormatFixed(kSocketAgainstKeysRatio, 1) + " x keys", false};
  double bestTyped = std::numeric_limits<double>::infinity();
  double bestMerge = bestTyped;
  bool same = true;
  for (int i = 0; i < rounds && same; ++i) {
    envelope::test::AppSocketListener typedPrinter;
    const ChildEnd t = RunTimed(ProgramWithKeys(dir.Path().string(), typedPrinter.DeviceUri()));
    envelope::test::AppSocketListener mergePrinter;
    const ChildEnd m = RunTimed(Merge(dir, {"--restart", "--journal", (dir / "socket-journal").string(), "10000.csv"}, mergePrinter.DeviceUri()));
    if (!t.exitedZero || !m.exitedZero || !typedPrinter.WaitForConnections(10000, std::chrono::seconds(10)) ||
        !mergePrinter.WaitForConnections(10000, std::chrono::seconds(10))) {
      same = false;
      break;
    }
    const auto typedJobs = typedPrinter.Connections();
    const auto mergeJobs = mergePrinter.Connections();
    same = typedJobs.size() == mergeJobs.size() &&
           std::equal(typedJobs.begin(), typedJobs.end(), mergeJobs.begin(), [](const auto& a, const auto& b) { return a.bytes == b.bytes; });
    bestTyped = std::min(bestTyped, t.seconds);
    bestMerge = std::min(bestMerge, m.seconds);
  }
  row.measured = same ? FormatSeconds(bestMerge) + " = " + FormatFixed(bestMerge / bestTyped, 2) + " x keys"
                      : "error: not the jobs of the typed envelopes";
  row.floor = FormatSeconds(bestTyped) + " (envelope, same keys)";
  row.pass = same && bestMerge / bestTyped <= kSocketAgainstKeysRatio;
  return row;
}

}  // namespace

std::vector<BudgetRow> MeasureMerge(int rounds) {
  std::vector<BudgetRow> rows;
  envelope::test::TempDir dir;
  dir.Write("ENV.DAT", kSettings);
  dir.Write("1000.csv", Csv(1000));
  dir.Write("10000.csv", Csv(10000));
  dir.Write("keys", Keys(10000));
  const std::string job = (dir / "job.prn").string();

  // Against the interactive program fed the same addresses as keys, the same bytes to file:,
  // the journal on the disk: a file is written whole by every run, so it needs no fsync per
  // envelope, only one when the file is.
  const ChildSpec typed = ProgramWithKeys(dir.Path().string(), "file:" + (dir / "typed.prn").string());
  const std::string journal = (dir / "journal").string();
  const ChildSpec merge10k = Merge(dir, {"--restart", "--journal", journal, "10000.csv"}, "file:" + job);
  const auto [bestTyped, bestMerge] = BestInTurn(typed, merge10k, rounds);
  BudgetRow against{"envelope-merge: 10,000 envelopes from a CSV to file: (journal on the disk)", "", "",
                    "<= " + FormatFixed(kAgainstKeysRatio, 1) + " x keys", false};
  const bool same = envelope::test::ReadFile(job) == envelope::test::ReadFile(dir / "typed.prn") && !envelope::test::ReadFile(job).empty();
  against.measured = same ? FormatSeconds(bestMerge) + " = " + FormatFixed(bestMerge / bestTyped, 2) + " x keys"
                          : "error: not the bytes of the typed envelopes";
  against.floor = FormatSeconds(bestTyped) + " (envelope, same keys)";
  against.pass = same && bestMerge / bestTyped <= kAgainstKeysRatio;
  rows.push_back(against);
  rows.push_back(AgainstKeysAtANetworkPrinter(dir, rounds));

  // Names beyond code page 437: a line in ISO 8859-2 selects its set and goes back to PC-8, 9
  // bytes more, each its own write, as every byte of the job.
  dir.Write("ascii.csv", NamesCsv(10000, Czech::None));
  dir.Write("latin2.csv", NamesCsv(10000, Czech::Names));
  dir.Write("czech.csv", NamesCsv(10000, Czech::Everything));
  const ChildSpec ascii = Merge(dir, {"--restart", "--journal", journal, "ascii.csv"}, "file:" + job);
  const ChildSpec latin2 = Merge(dir, {"--restart", "--journal", journal, "latin2.csv"}, "file:" + job);
  const auto [bestAscii, bestLatin2] = BestInTurn(ascii, latin2, rounds);
  const bool selected = envelope::test::ReadFile(job).find("\x1B(2NAnton\xEDn 10000 Dvo\xF8\xE1k\x1B(10U\r\n") != std::string::npos;
  BudgetRow names{"envelope-merge: 10,000 Latin 2 names (ISO 8859-2) against the same book in ASCII", "",
                  FormatSeconds(bestAscii) + " (ASCII)", "<= " + FormatFixed(kLatin2Ratio, 1) + " x", false};
  names.measured = selected ? FormatSeconds(bestLatin2) + " = " + FormatFixed(bestLatin2 / bestAscii, 2) + " x"
                            : "error: the lines are not in ISO 8859-2";
  names.pass = selected && bestLatin2 / bestAscii <= kLatin2Ratio;
  rows.push_back(names);
  const double czech = Best(Merge(dir, {"--restart", "--journal", journal, "czech.csv"}, "file:" + job), rounds);
  rows.push_back({"the same with street and town in Latin 2 too (27 bytes more an envelope)",
                  FormatSeconds(czech) + " = " + FormatFixed(czech / bestAscii, 2) + " x", "-", "-",
                  czech < std::numeric_limits<double>::infinity()});

  const ChildSpec merge1k = Merge(dir, {"--restart", "--journal", journal, "1000.csv"}, "file:" + job);
  rows.push_back(Linear("envelope-merge to file:, 10,000 against 1,000 envelopes (journal as above)", Best(merge1k, rounds), bestMerge));

  // The same 1,000 envelopes to pdf: against file:, each with a journal of its own.
  {
    const ChildSpec toFile = Merge(dir, {"--restart", "--journal", journal + ".file", "1000.csv"}, "file:" + job);
    const ChildSpec toPdf =
        Merge(dir, {"--restart", "--journal", journal + ".pdf", "1000.csv"}, "pdf:" + (dir / "merge.pdf").string());
    const PairedRuns runs = RunPairs(toPdf, toFile, kPdfPairs);
    std::error_code noFile;
    const auto pdfBytes = std::filesystem::file_size(dir / "merge.pdf", noFile);
    BudgetRow row{"envelope-merge: 1,000 envelopes from a CSV to pdf: against file:", "", "",
                  "<= " + FormatFixed(kPdfAgainstFileRatio, 1) + " x file:", false};
    if (!runs.ok || noFile || pdfBytes < 500u * 1000) {
      row.measured = "error: a run failed or wrote no PDF";
    } else {
      row.measure += " (" + std::to_string(pdfBytes) + " bytes, peak " + std::to_string(runs.programPeakKilobytes / 1024) + " MB)";
      row.measured = FormatSeconds(runs.program) + " = " + FormatFixed(runs.ratio, 2) + " x file:";
      row.floor = FormatSeconds(runs.peer) + " (file:, one write per byte)";
      row.pass = runs.ratio <= kPdfAgainstFileRatio;
    }
    rows.push_back(row);
  }

  const double preview1k = Best(Merge(dir, {"--preview", (dir / "1k.pdf").string(), "1000.csv"}, ""), rounds);
  const double preview10k = Best(Merge(dir, {"--preview", (dir / "10k.pdf").string(), "10000.csv"}, ""), rounds);
  rows.push_back(Linear("envelope-merge --preview, 10,000 against 1,000 envelopes", preview1k, preview10k));

  // A CSV of 1 GB: the first pass checks every record, the second lists them.
  {
    const auto big = dir / "big.csv";
    std::ofstream out(big, std::ios::binary);
    const std::string block = Csv(10000);
    const std::string rows10k = block.substr(block.find('\n') + 1);
    out << block.substr(0, block.find('\n') + 1);
    std::uintmax_t written = 0;
    while (written < (1ull << 30)) {
      out << rows10k;
      written += rows10k.size();
    }
    out.close();
    const ChildEnd end = RunTimed(Merge(dir, {"--dry-run", "big.csv"}, ""));
    BudgetRow memory{"envelope-merge --dry-run of a 1 GB CSV: peak memory", "", "-", "< 64 MB", false};
    memory.measured = end.exitedZero ? std::to_string(end.peakKilobytes / 1024) + " MB in " + FormatSeconds(end.seconds)
                                     : "error: the run failed";
    memory.pass = end.exitedZero && end.peakKilobytes < kMostKilobytes;
    rows.push_back(memory);
    std::filesystem::remove(big);
  }
  return rows;
}

}  // namespace bench
