#include <algorithm>
#include <filesystem>
#include <limits>
#include <string>

#include "program_measures.hpp"
#include "temp_dir.hpp"
#include "timed_child.hpp"

namespace bench {
namespace {

constexpr double kBudgetRatio = 3.0;
constexpr int kEnvelopes = 2000;
constexpr const char* kSettings = "PROPORTIONAL\r\n12\r\n40\r\n";

// Every envelope's five lines, "y" to print and "y" for another; "n" after the last.
std::string RunKeys() {
  std::string keys;
  for (int i = 1; i <= kEnvelopes; ++i) {
    keys += "Envelope " + std::to_string(i) + "\rBox 42\r7 Main Street\rRivertown\rNorth Region\ry";
    keys += i < kEnvelopes ? "y" : "n";
  }
  return keys;
}

}  // namespace

BudgetRow MeasurePdfRun(int rounds) {
  BudgetRow row{"2,000 envelopes through pdf: against file:", "", "", "<= " + FormatFixed(kBudgetRatio, 1) + " x file:",
                false};
  envelope::test::TempDir dir;
  dir.Write("ENV.DAT", kSettings);
  dir.Write("keys", RunKeys());
  const std::filesystem::path pdf = dir / "run.pdf";
  const ChildSpec toFile = ProgramWithKeys(dir.Path().string(), "file:" + (dir / "job.prn").string());
  const ChildSpec toPdf = ProgramWithKeys(dir.Path().string(), "pdf:" + pdf.string());
  double bestFile = std::numeric_limits<double>::infinity();
  double bestPdf = bestFile;
  long peakPdf = 0;
  for (int i = 0; i < rounds; ++i) {
    const ChildEnd f = RunTimed(toFile);
    const ChildEnd p = RunTimed(toPdf);
    if (!f.exitedZero || !p.exitedZero) {
      row.measured = "error: a run failed";
      return row;
    }
    bestFile = std::min(bestFile, f.seconds);
    bestPdf = std::min(bestPdf, p.seconds);
    peakPdf = std::max(peakPdf, p.peakKilobytes);
  }
  std::error_code error;
  const auto pdfBytes = std::filesystem::file_size(pdf, error);
  if (error || pdfBytes < 500u * kEnvelopes) {  // a page of the run takes some 700 bytes
    row.measured = "error: no PDF of the run";
    return row;
  }
  const double ratio = bestPdf / bestFile;
  row.measure += " (" + std::to_string(pdfBytes) + " bytes, peak " + std::to_string(peakPdf / 1024) + " MB)";
  row.measured = FormatSeconds(bestPdf) + " = " + FormatFixed(ratio, 2) + " x file:";
  row.floor = FormatSeconds(bestFile);
  row.pass = ratio <= kBudgetRatio;
  return row;
}

}  // namespace bench
