// Runs a program to its end with standard input and output redirected and without a
// controlling terminal, and times it from fork to reaping.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct ChildSpec {
  std::vector<std::string> argv;
  std::vector<std::string> environment;  // NAME=VALUE, the whole environment
  std::string directory;                 // empty: this one
  std::string stdinPath = "/dev/null";
  std::string stdoutPath = "/dev/null";
};

struct ChildEnd {
  bool exited = false;      // ended by exit, with any status
  bool exitedZero = false;
  double seconds = 0;
  long peakKilobytes = 0;   // the child's peak resident memory (ru_maxrss)
};

ChildEnd RunTimed(const ChildSpec& spec);

// `pairs` runs of `program` interleaved with as many of `peer` (program, peer, program, ...):
// the medians of each and of the pairs' ratios, and the program's peak memory. `ok` is false
// when a run did not exit with status 0 (the runs stop there).
struct PairedRuns {
  bool ok = false;
  double program = 0;  // median seconds
  double peer = 0;
  double ratio = 0;    // median of program / peer, pair by pair
  long programPeakKilobytes = 0;
};
PairedRuns RunPairs(const ChildSpec& program, const ChildSpec& peer, int pairs);

// The program in `directory` with `LPT1=lpt1`, the keys of `directory`/keys on standard input.
ChildSpec ProgramWithKeys(const std::string& directory, const std::string& lpt1);

}  // namespace bench
