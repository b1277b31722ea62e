#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "job/envelope_settings.hpp"
#include "job/print_job.hpp"
#include "platform/printer/capture_port.hpp"
#include "program_measures.hpp"
#include "services/line_printer.hpp"
#include "temp_dir.hpp"
#include "timed_child.hpp"

namespace bench {
namespace {

constexpr double kBudgetRatio = 1.00;
constexpr long kMostKilobytes = 10 * 1024;
constexpr const char* kCupsfilter = "/usr/sbin/cupsfilter";
constexpr int kBlankLines = 10;
constexpr int kLeftMargin = 40;

struct Address {
  std::string cp437[3];  // the lines as the program prints them
  std::string utf8[3];   // the same as text
};

Address AddressOf(int k) {
  const std::string n = std::to_string(k);
  return {{"Anna " + n + " M\x81ller", n + " Main Street, Flat 2", "Rivertown NR " + n},
          {"Anna " + n + " M\xC3\xBCller", n + " Main Street, Flat 2", "Rivertown NR " + n}};
}

// `pages` envelopes as the program prints them, one landscape Letter page each.
std::string PclJob(int pages) {
  envelope::platform::CapturePort port;
  envelope::LinePrinter printer(port);
  const envelope::EnvelopeSettings settings{"PROPORTIONAL", kBlankLines, kLeftMargin, 12};
  for (int k = 1; k <= pages; ++k) {
    const Address a = AddressOf(k);
    envelope::PrintEnvelope(printer, settings, {a.cp437[0], a.cp437[1], a.cp437[2], "", ""});
    printer.EndJob();
  }
  return port.Take();
}

// The same pages as plain text: the blank lines, the lines at the margin's column, a form feed
// between pages.
std::string TextJob(int pages) {
  std::string text;
  for (int k = 1; k <= pages; ++k) {
    if (k > 1) text += '\f';
    text += std::string(kBlankLines, '\n');
    for (const std::string& line : AddressOf(k).utf8) text += std::string(kLeftMargin, ' ') + line + "\n";
  }
  return text;
}

std::string WithThousands(int n) {
  std::string digits = std::to_string(n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

}  // namespace

std::vector<BudgetRow> MeasurePreviewPdf(int pairs) {
  std::vector<BudgetRow> rows;
  envelope::test::TempDir dir;
  long peak1000 = 0;
  for (const int pages : {1, 10, 100, 1000}) {
    BudgetRow row{"envelope-preview to PDF, " + WithThousands(pages) + (pages == 1 ? " page" : " pages"), "", "",
                  "<= " + FormatFixed(kBudgetRatio, 2) + " x cupsfilter", false};
    const std::string name = std::to_string(pages);
    dir.Write(name + ".prn", PclJob(pages));
    dir.Write(name + ".txt", TextJob(pages));
    ChildSpec preview;
    preview.argv = {ENVELOPE_PREVIEW_BINARY, name + ".prn", name + ".pdf"};
    preview.environment = {"PATH=/usr/bin:/bin"};
    preview.directory = dir.Path().string();
    // As a user runs it: the text file, the PDF on standard output into a file of its own.
    ChildSpec peer;
    peer.argv = {kCupsfilter, "-m", "application/pdf", "-o", "landscape", name + ".txt"};
    peer.environment = {"PATH=/usr/bin:/bin"};
    peer.directory = dir.Path().string();
    peer.stdoutPath = (dir / (name + "-peer.pdf")).string();
    const PairedRuns runs = RunPairs(preview, peer, pairs);
    std::error_code error;
    const auto pdfBytes = std::filesystem::file_size(dir / (name + ".pdf"), error);
    const auto peerBytes = runs.ok ? std::filesystem::file_size(dir / (name + "-peer.pdf"), error) : 0;
    if (!runs.ok || error || pdfBytes < 300u * pages || peerBytes < 300u * pages) {
      row.measured = !runs.ok ? "error: a run failed" : "error: no PDF of the pages";
      rows.push_back(row);
      continue;
    }
    const long peak = runs.programPeakKilobytes;
    if (pages == 1000) peak1000 = peak;
    row.measure += " (" + std::to_string(pdfBytes) + " bytes, peak " + FormatFixed(peak / 1024.0, 1) + " MB)";
    row.measured = FormatSeconds(runs.program) + " = " + FormatFixed(runs.ratio, 2) + " x cupsfilter";
    row.floor = FormatSeconds(runs.peer) + " (cupsfilter, text to PDF, " + std::to_string(peerBytes) + " bytes)";
    row.pass = runs.ratio <= kBudgetRatio;
    rows.push_back(row);
  }
  BudgetRow memory{"envelope-preview to PDF, 1,000 pages: peak memory", "", "-", "<= 10 MB", false};
  memory.measured = peak1000 > 0 ? FormatFixed(peak1000 / 1024.0, 1) + " MB" : "error: not measured";
  memory.pass = peak1000 > 0 && peak1000 <= kMostKilobytes;
  rows.push_back(memory);
  return rows;
}

}  // namespace bench
