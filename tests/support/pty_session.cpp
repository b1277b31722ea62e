#include "pty_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace envelope::test {
namespace {

using Clock = std::chrono::steady_clock;

std::runtime_error SystemError(const std::string& what) {
  return std::runtime_error(what + ": " + std::strerror(errno));
}

std::vector<std::string> Environment(const PtyOptions& options) {
  std::map<std::string, std::string> env;
  const char* path = std::getenv("PATH");
  const char* home = std::getenv("HOME");
  env["PATH"] = path ? path : "/usr/local/bin:/usr/bin:/bin";
  env["HOME"] = home ? home : "/tmp";
  env["TERM"] = "xterm-256color";
  env["COLORTERM"] = "truecolor";
  env["LANG"] = "C.UTF-8";
  for (const auto& [name, value] : options.environment) {
    if (value) {
      env[name] = *value;
    } else {
      env.erase(name);
    }
  }
  std::vector<std::string> list;
  for (const auto& [name, value] : env) list.push_back(name + "=" + value);
  return list;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

UniqueFd OpenOrDup(const std::filesystem::path& file, int fd, int flags) {
  if (!file.empty()) {
    UniqueFd opened(open(file.c_str(), flags | O_CLOEXEC, 0644));
    if (opened.Get() < 0) throw SystemError("open " + file.string());
    return opened;
  }
  if (fd >= 0) {
    UniqueFd copy(fcntl(fd, F_DUPFD_CLOEXEC, 3));
    if (copy.Get() < 0) throw SystemError("dup");
    return copy;
  }
  return UniqueFd();
}

struct ChildSetup {
  int master;  // the test's side, closed in the children: only the test holds it
  int slave;
  int stdinFd;
  int stdoutFd;
  int stderrFd;             // the program's only: the keeper keeps the terminal on its own
  const bool* closed;       // [3]: standard descriptors closed in the program before exec
  long fileSizeLimit;       // negative: unlimited
  const char* directory;
  char** argv;
  char** envp;
  int pidPipe;  // where the keeper reports the program's process id
};

// The program itself, in its own process group: waits until it owns the terminal, then execs.
[[noreturn]] void RunProgram(const ChildSetup& setup, int goPipe) {
  setpgid(0, 0);
  char go;
  while (read(goPipe, &go, 1) < 0 && errno == EINTR) {
  }
  if (setup.stderrFd >= 0) dup2(setup.stderrFd, STDERR_FILENO);
  if (setup.fileSizeLimit >= 0) {
    const rlimit limit{static_cast<rlim_t>(setup.fileSizeLimit), static_cast<rlim_t>(setup.fileSizeLimit)};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  for (int fd = 0; fd < 3; ++fd) {
    if (setup.closed[fd]) close(fd);
  }
  execvpe(setup.argv[0], setup.argv, setup.envp);
  const char message[] = "e2e: cannot start the program\r\n";
  [[maybe_unused]] auto ignored = write(STDERR_FILENO, message, sizeof message - 1);
  _exit(127);
}

// Between fork and exec only async-signal-safe calls. The first child leads the terminal's
// session like a login shell and runs the program as its foreground job: so the program's
// process group is not orphaned and the job-control signals (SIGTSTP) work as under a shell.
// It ends the way the program ended.
// The keeper leads the terminal's session, so a hangup signals it; like a shell it passes the
// signal on to the program and waits for it, so that its own status is always the program's.
volatile sig_atomic_t hangupTarget = 0;

void ForwardHangup(int) {
  if (hangupTarget > 0) kill(static_cast<pid_t>(hangupTarget), SIGHUP);
}

[[noreturn]] void RunKeeper(const ChildSetup& setup) {
  close(setup.master);  // so that the terminal hangs up when the test closes its side
  if (login_tty(setup.slave) != 0) _exit(126);  // new session, the pty as controlling terminal
  if (setup.stdinFd >= 0) dup2(setup.stdinFd, STDIN_FILENO);
  if (setup.stdoutFd >= 0) dup2(setup.stdoutFd, STDOUT_FILENO);
  if (setup.directory != nullptr && chdir(setup.directory) != 0) _exit(126);
  for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);

  int go[2];
  if (pipe2(go, O_CLOEXEC) != 0) _exit(126);  // not to be inherited by the program
  const pid_t program = fork();
  if (program < 0) _exit(126);
  if (program == 0) {
    close(go[1]);
    RunProgram(setup, go[0]);
  }
  close(go[0]);
  hangupTarget = program;
  struct sigaction forward {};
  forward.sa_handler = ForwardHangup;
  sigemptyset(&forward.sa_mask);
  sigaction(SIGHUP, &forward, nullptr);
  setpgid(program, program);
  signal(SIGTTOU, SIG_IGN);
  tcsetpgrp(STDERR_FILENO, program);  // standard error stays on the terminal
  signal(SIGTTOU, SIG_DFL);
  close(go[1]);
  [[maybe_unused]] auto reported = write(setup.pidPipe, &program, sizeof program);
  close(setup.pidPipe);

  int status = 0;
  while (waitpid(program, &status, 0) < 0) {
    if (errno != EINTR) _exit(126);
  }
  if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);  // the program has dumped its own core if it was going to
  kill(getpid(), WTERMSIG(status));
  _exit(128 + WTERMSIG(status));
}

std::string ReadProcStat(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  return stat;
}

}  // namespace

ProcessEnd Exited(int status) { return {ProcessEnd::Kind::Exited, status}; }
ProcessEnd KilledBy(int signal) { return {ProcessEnd::Kind::Signalled, signal}; }

void PrintTo(const ProcessEnd& end, std::ostream* out) {
  switch (end.kind) {
    case ProcessEnd::Kind::Running: *out << "still running"; break;
    case ProcessEnd::Kind::Exited: *out << "exited with " << end.value; break;
    case ProcessEnd::Kind::Signalled: {
      const char* name = sigabbrev_np(end.value);
      *out << "killed by SIG" << (name != nullptr ? name : std::to_string(end.value));
      break;
    }
  }
}

PtySession::PtySession(PtyOptions options)
    : screen_(options.rows, options.cols, [this, answers = options.answersQueries](std::string_view reply) {
        if (answers) WriteToTerminal(reply, false);
      }) {
  std::vector<std::string> argv = options.argv.empty() ? std::vector<std::string>{ENVELOPE_BINARY} : options.argv;
  std::vector<std::string> env = Environment(options);
  std::vector<char*> argvPointers = Pointers(argv);
  std::vector<char*> envPointers = Pointers(env);
  const std::string directory = options.workingDirectory.string();

  const UniqueFd stdinFd = OpenOrDup(options.stdinFile, options.stdinFd, O_RDONLY);
  const UniqueFd stdoutFd = OpenOrDup(options.stdoutFile, options.stdoutFd, O_WRONLY | O_CREAT | O_TRUNC);
  const UniqueFd stderrFd = OpenOrDup(options.stderrFile, -1, O_WRONLY | O_CREAT | O_TRUNC);
  bool closed[3] = {false, false, false};
  for (const int fd : options.closedDescriptors) {
    if (fd < 0 || fd > 2) throw std::invalid_argument("only standard descriptors can start closed");
    closed[fd] = true;
  }

  pty_ = envelope::test::PtyPair(options.rows, options.cols);
  if (!pty_.Ok()) throw SystemError("openpty");
  const int master = pty_.Master();
  const int slave = pty_.Slave();
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  termiosAtStart_ = pty_.Modes();

  int pidPipe[2];
  if (pipe2(pidPipe, O_CLOEXEC) != 0) throw SystemError("pipe");
  const UniqueFd pidReader(pidPipe[0]);
  UniqueFd pidWriter(pidPipe[1]);
  keeper_ = fork();
  if (keeper_ < 0) throw SystemError("fork");
  if (keeper_ == 0) {
    RunKeeper({master, slave, stdinFd.Get(), stdoutFd.Get(), stderrFd.Get(), closed, options.fileSizeLimit,
               directory.empty() ? nullptr : directory.c_str(), argvPointers.data(), envPointers.data(), pidPipe[1]});
  }
  pidWriter.Reset();
  if (read(pidReader.Get(), &pid_, sizeof pid_) != sizeof pid_) {
    int status = 0;
    waitpid(keeper_, &status, 0);
    throw std::runtime_error("the program could not be started on the terminal");
  }
}

PtySession::~PtySession() {
  if (IsRunning()) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(keeper_, &status, 0);
  }
  while (Pump(Duration{0})) {
  }
  // A sanitizer build reports on standard error, which is the terminal.
  for (const char* report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"}) {
    if (const auto at = output_.find(report); at != std::string::npos) {
      ADD_FAILURE() << "the program reported \"" << report << "\":\n" << output_.substr(at, 4000);
      break;
    }
  }
}

void PtySession::WriteToTerminal(std::string_view bytes, bool pumpWhileFull) {
  while (!bytes.empty()) {
    const ssize_t written = write(pty_.Master(), bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
      return;
    } else if (pumpWhileFull) {
      Pump(Duration{10});  // the program may be blocked writing while its input is full
    } else {
      pollfd fd{pty_.Master(), POLLOUT, 0};
      poll(&fd, 1, 10);
    }
  }
}

void PtySession::Send(std::string_view bytes) { WriteToTerminal(bytes, true); }

void PtySession::Resize(int rows, int cols) {
  Pump(Duration{0});
  pty_.Resize(rows, cols);  // the kernel sends SIGWINCH to the program
  screen_.Resize(rows, cols);
}

void PtySession::Signal(int signal) {
  if (IsRunning()) kill(pid_, signal);
}

void PtySession::HangUp() {
  Pump(Duration{0});
  pty_.CloseMaster();
}

void PtySession::WriteOnTerminal(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(pty_.Slave(), bytes.data(), bytes.size());
    if (written < 0 && errno != EINTR && errno != EAGAIN) return;
    if (written > 0) bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  Pump(Duration{0});
}

bool PtySession::IsRunning() {
  if (end_.kind != ProcessEnd::Kind::Running) return false;
  int status = 0;
  if (waitpid(keeper_, &status, WNOHANG) != keeper_) return true;
  end_ = WIFEXITED(status) ? Exited(WEXITSTATUS(status)) : KilledBy(WTERMSIG(status));
  return false;
}

bool PtySession::Pump(Duration wait) {
  pollfd fd{pty_.Master(), POLLIN, 0};
  if (poll(&fd, 1, static_cast<int>(wait.count())) <= 0 || !(fd.revents & POLLIN)) return false;
  bool any = false;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(pty_.Master(), buffer, sizeof buffer);
    if (n <= 0) break;
    any = true;
    output_.append(buffer, static_cast<std::size_t>(n));
    screen_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  return any;
}

ProcessEnd PtySession::WaitForExit(Duration timeout) {
  const auto deadline = Clock::now() + timeout;
  while (IsRunning() && Clock::now() < deadline) Pump(Duration{10});
  while (Pump(Duration{0})) {
  }
  return end_;
}

::testing::AssertionResult PtySession::WaitUntil(const std::function<bool()>& done, Duration timeout,
                                                 std::string_view what) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (done()) return ::testing::AssertionSuccess();
    if (!IsRunning() && !Pump(Duration{0})) {
      if (done()) return ::testing::AssertionSuccess();
      std::ostringstream end;
      PrintTo(end_, &end);
      return ::testing::AssertionFailure() << "the program " << end.str() << " before " << what << "\n"
                                           << screen_.Dump();
    }
    if (Clock::now() >= deadline) {
      return ::testing::AssertionFailure() << "timed out after " << timeout.count() << " ms waiting for " << what
                                           << "\n"
                                           << screen_.Dump();
    }
    Pump(Duration{20});
  }
}

::testing::AssertionResult PtySession::WaitForText(int row, int col, std::string_view text, Duration timeout) {
  int cells = 0;
  for (unsigned char c : text) cells += (c & 0xC0) != 0x80;
  const std::string what = "\"" + std::string(text) + "\" at row " + std::to_string(row) + ", column " +
                           std::to_string(col);
  return WaitUntil([&] { return screen_.TextAt(row, col, cells) == text; }, timeout, what);
}

::testing::AssertionResult PtySession::WaitForQuiet(Duration quiet, Duration timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    if (!Pump(quiet)) return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "the program kept writing for " << timeout.count() << " ms\n"
                                       << screen_.Dump();
}

bool PtySession::IsStopped() const {
  const std::string stat = ReadProcStat(pid_);
  const auto close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'T';
}

termios PtySession::TermiosNow() const {
  return pty_.Modes();
}

}  // namespace envelope::test
