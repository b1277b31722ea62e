// What the tests of envelope-merge share: settings whose job is short and plain, its job for
// given lines, a book of ten addresses, and a run of the program without a terminal.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "detached_run.hpp"
#include "temp_dir.hpp"

namespace envelope::test {

inline constexpr const char* kFixedSettings = "FIXED,0,10\r\n";

// The job of one envelope with kFixedSettings.
inline std::string FixedJob(const std::vector<std::string>& lines) {
  std::string job = "\x1b(s0P\r\n\x1b(s3T\r\n\x1b&l1O\r\n\x1b&a 10 L\r\n";
  for (std::size_t k = 0; k < 5; ++k) job += (k < lines.size() ? lines[k] : "") + "\r\n";
  return job + "\x1b&l0H\r\n\x1b" "E\r\n";
}

// Short addresses, as paragraphs ("Person k", "Street k"), and their jobs.
inline std::string Addresses(int count) {
  std::string text;
  for (int k = 1; k <= count; ++k) text += "Person " + std::to_string(k) + "\nStreet " + std::to_string(k) + "\n\n";
  return text;
}
inline std::string TenAddresses() { return Addresses(10); }
inline std::string TenthJob(int k) { return FixedJob({"Person " + std::to_string(k), "Street " + std::to_string(k)}); }

struct MergeRun {
  ProcessEnd end;
  std::string out;
  std::string err;
};

inline MergeRun RunMerge(const TempDir& dir, const std::vector<std::string>& args, const std::string& lpt1 = {}) {
  // Without a terminal, in `dir`, with standard output and error kept in files there.
  DetachedOptions options;
  options.workingDirectory = dir.Path();
  options.environment = {{"PATH", "/usr/bin:/bin"}};
  if (!lpt1.empty()) options.environment["LPT1"] = lpt1;
  options.stdoutFile = dir / "merge.out";
  options.stderrFile = dir / "merge.err";
  options.argv = {ENVELOPE_MERGE_BINARY};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.timeout = Duration{20000};
  const DetachedEnd end = RunDetached(options);
  return {end.end, ReadFile(dir / "merge.out"), ReadFile(dir / "merge.err")};
}

// The seed of the fault matrices' random points, printed once; ENVELOPE_MATRIX_SEED repeats it.
inline unsigned MatrixSeed() {
  static const unsigned seed = [] {
    const char* given = std::getenv("ENVELOPE_MATRIX_SEED");
    const unsigned s = given != nullptr ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : std::random_device{}();
    std::cout << "fault matrix seed " << s << " (ENVELOPE_MATRIX_SEED=" << s << " repeats it)\n";
    return s;
  }();
  return seed;
}

// Every journal line of the default journal folder of runs in `dir`.
inline std::string JournalText(const TempDir& dir) {
  std::string text;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir / ".envelope-merge", error)) text += ReadFile(entry.path());
  return text;
}

// The record numbers of a journal's entries of one kind ("sent", "done").
inline std::set<int> JournalEntries(const std::string& journal, const std::string& kind) {
  std::set<int> records;
  const std::regex line("\n" + kind + " [^ \n]+ ([0-9]+)");
  for (auto m = std::sregex_iterator(journal.begin(), journal.end(), line); m != std::sregex_iterator(); ++m) {
    records.insert(std::stoi((*m)[1]));
  }
  return records;
}

}  // namespace envelope::test
