#include "detached_run.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "temp_dir.hpp"

namespace envelope::test {
namespace {

using Clock = std::chrono::steady_clock;

// Between fork and exec only async-signal-safe calls.
void Redirect(int fd, const char* path, int flags) {
  const int opened = open(path, flags | O_CLOEXEC, 0644);
  if (opened < 0 || dup2(opened, fd) != fd) _exit(126);  // dup2 clears close-on-exec
}

}  // namespace

DetachedEnd RunDetached(const DetachedOptions& options) {
  const auto pathOrNull = [](const std::filesystem::path& p) { return p.empty() ? std::string("/dev/null") : p.string(); };
  const std::string in = pathOrNull(options.stdinFile);
  const std::string out = pathOrNull(options.stdoutFile);
  const std::string err = pathOrNull(options.stderrFile);
  const std::string cwd = options.workingDirectory.string();
  bool closed[3] = {false, false, false};
  for (const int fd : options.closedDescriptors) {
    if (fd < 0 || fd > 2) throw std::invalid_argument("only standard descriptors can start closed");
    closed[fd] = true;
  }
  std::map<std::string, std::string> environment = options.environment;
  if (options.termUnlessGiven) environment.emplace("TERM", "xterm");
  std::vector<std::string> env;
  for (const auto& [name, value] : environment) env.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = options.argv;
  if (args.empty()) args.push_back(ENVELOPE_BINARY);
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const rlimit limit{options.fileSizeLimit.value_or(RLIM_INFINITY), options.fileSizeLimit.value_or(RLIM_INFINITY)};

  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    setsid();  // no controlling terminal
    Redirect(STDIN_FILENO, in.c_str(), O_RDONLY);
    Redirect(STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
    Redirect(STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
    for (int fd = 0; fd < 3; ++fd) {
      if (closed[fd]) close(fd);
    }
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    if (options.fileSizeLimit && setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // The end waited for on a descriptor of the process, bounded by the time-out.
  const int pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidFd < 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    throw std::runtime_error("pidfd_open");
  }
  DetachedEnd result{kStillRunning, options.timeout};
  for (;;) {
    const auto left = options.timeout - std::chrono::duration_cast<Duration>(Clock::now() - start);
    if (left.count() <= 0) break;
    pollfd ended{pidFd, POLLIN, 0};
    if (poll(&ended, 1, static_cast<int>(left.count())) > 0) break;
  }
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) == pid) {
    result.end = WIFEXITED(status) ? Exited(WEXITSTATUS(status)) : KilledBy(WTERMSIG(status));
    result.took = std::chrono::duration_cast<Duration>(Clock::now() - start);
  } else {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  close(pidFd);
  return result;
}

DetachedResult RunDetachedIn(const std::filesystem::path& dir, const std::vector<std::string>& argv,
                             const std::vector<std::string>& env, const std::string& input, int seconds) {
  DetachedOptions options;
  options.argv = argv;
  options.workingDirectory = dir;
  for (const std::string& entry : env) {
    const auto equals = entry.find('=');
    options.environment.emplace(entry.substr(0, equals), equals == std::string::npos ? "" : entry.substr(equals + 1));
  }
  options.termUnlessGiven = false;
  options.stdinFile = dir / ".detached-in";
  options.stdoutFile = dir / ".detached-out";
  options.stderrFile = dir / ".detached-err";
  options.timeout = std::chrono::seconds(seconds);
  {
    std::ofstream file(options.stdinFile, std::ios::binary | std::ios::trunc);
    file.write(input.data(), static_cast<std::streamsize>(input.size()));
  }
  const DetachedEnd end = RunDetached(options);
  DetachedResult result;
  if (end.end.kind == ProcessEnd::Kind::Exited) result.status = end.end.value << 8;
  if (end.end.kind == ProcessEnd::Kind::Signalled) result.status = end.end.value;
  result.out = ReadFile(options.stdoutFile);
  result.err = ReadFile(options.stderrFile);
  for (const auto& file : {options.stdinFile, options.stdoutFile, options.stderrFile}) std::filesystem::remove(file);
  return result;
}

}  // namespace envelope::test
