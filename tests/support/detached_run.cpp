#include "detached_run.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

namespace e2e {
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
  environment.emplace("TERM", "xterm");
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
  DetachedEnd result{kStillRunning, options.timeout};
  int status = 0;
  while (Clock::now() - start < options.timeout) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      result.end = WIFEXITED(status) ? Exited(WEXITSTATUS(status)) : KilledBy(WTERMSIG(status));
      result.took = std::chrono::duration_cast<Duration>(Clock::now() - start);
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return result;
}

}  // namespace e2e
