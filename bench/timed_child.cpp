#include "timed_child.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

}  // namespace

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
