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

// The program in `directory` with `LPT1=lpt1`, the keys of `directory`/keys on standard input.
ChildSpec ProgramWithKeys(const std::string& directory, const std::string& lpt1);

}  // namespace bench
