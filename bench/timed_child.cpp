#include "timed_child.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace bench {
namespace {

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Between fork and exec only async-signal-safe calls.
[[noreturn]] void Exec(const char* directory, const char* in, const char* out, char** argv, char** envp) {
  setsid();  // no controlling terminal: nothing is drawn on the terminal running the benchmark
  if (directory != nullptr && chdir(directory) != 0) _exit(126);
  const int inFd = open(in, O_RDONLY);
  const int outFd = open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int nullFd = open("/dev/null", O_WRONLY);
  if (inFd < 0 || outFd < 0 || nullFd < 0) _exit(126);
  dup2(inFd, STDIN_FILENO);
  dup2(outFd, STDOUT_FILENO);
  dup2(nullFd, STDERR_FILENO);
  execve(argv[0], argv, envp);
  _exit(127);
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

PairedRuns RunPairs(const ChildSpec& program, const ChildSpec& peer, int pairs) {
  PairedRuns runs;
  std::vector<double> ours, theirs, ratios;
  runs.ok = pairs > 0;
  for (int i = 0; i < pairs && runs.ok; ++i) {
    const ChildEnd p = RunTimed(program);
    const ChildEnd q = RunTimed(peer);
    runs.ok = p.exitedZero && q.exitedZero && q.seconds > 0;
    ours.push_back(p.seconds);
    theirs.push_back(q.seconds);
    if (runs.ok) ratios.push_back(p.seconds / q.seconds);
    runs.programPeakKilobytes = std::max(runs.programPeakKilobytes, p.peakKilobytes);
  }
  runs.program = Median(ours);
  runs.peer = Median(theirs);
  runs.ratio = Median(ratios);
  return runs;
}

ChildSpec ProgramWithKeys(const std::string& directory, const std::string& lpt1) {
  ChildSpec spec;
  spec.argv = {ENVELOPE_BINARY};
  spec.environment = {"PATH=/usr/bin:/bin", "LPT1=" + lpt1};
  spec.directory = directory;
  spec.stdinPath = directory + "/keys";
  return spec;
}

ChildEnd RunTimed(const ChildSpec& spec) {
  std::vector<std::string> argv = spec.argv;
  std::vector<std::string> env = spec.environment;
  std::vector<char*> argvPointers = Pointers(argv);
  std::vector<char*> envPointers = Pointers(env);
  const char* directory = spec.directory.empty() ? nullptr : spec.directory.c_str();

  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) Exec(directory, spec.stdinPath.c_str(), spec.stdoutPath.c_str(), argvPointers.data(), envPointers.data());
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) return {};
  }
  const auto end = std::chrono::steady_clock::now();
  return {WIFEXITED(status), WIFEXITED(status) && WEXITSTATUS(status) == 0,
          std::chrono::duration<double>(end - start).count(), usage.ru_maxrss};
}

}  // namespace bench
