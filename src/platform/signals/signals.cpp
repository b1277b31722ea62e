#include "platform/signals/signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

#include "platform/signals/signal_events.hpp"
#include "platform/write_all.hpp"

namespace envelope::platform {
namespace {

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

std::atomic<RestoreState*> theState{nullptr};
int eventPipe[2] = {-1, -1};
std::atomic<int> pendingBreaks{0};
std::atomic<bool> pendingResize{false};
std::atomic<bool> pendingContinue{false};
std::function<void()> repaintAction;

constexpr int kEnds[] = {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

// The crash handlers run on a stack of their own, so that a stack overflow still hands back.
alignas(16) char alternateStack[64 * 1024];

void Wake() {
  const char byte = 1;
  [[maybe_unused]] ssize_t n = write(eventPipe[1], &byte, 1);  // a full pipe is readable anyway
}

void DrainEventPipe() {
  if (eventPipe[0] < 0) return;
  char drain[64];
  while (read(eventPipe[0], drain, sizeof drain) > 0) {
  }
}

void HandBack() {
  if (const RestoreState* state = theState.load(); state != nullptr && state->Armed()) state->HandBack();
}

void SetDisposition(int sig, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  if (handler != SIG_DFL && handler != SIG_IGN) {
    for (int end : kEnds) sigaddset(&action.sa_mask, end);
    sigaddset(&action.sa_mask, SIGTSTP);
    sigaddset(&action.sa_mask, SIGCONT);
    sigaddset(&action.sa_mask, SIGWINCH);
    sigaddset(&action.sa_mask, SIGINT);
  }
  sigaction(sig, &action, nullptr);
}

void OnBreak(int) {
  const int saved = errno;
  pendingBreaks.fetch_add(1);
  Wake();
  errno = saved;
}

void OnResize(int) {
  const int saved = errno;
  pendingResize.store(true);
  detail::repaintRequested.store(true);
  Wake();
  errno = saved;
}

void OnContinue(int) {
  const int saved = errno;
  if (const RestoreState* state = theState.load(); state != nullptr && state->Armed()) state->ReenterRaw();
  pendingContinue.store(true);
  detail::repaintRequested.store(true);
  Wake();
  errno = saved;
}

// The terminal back, then the signal's own default course (it is blocked here and is delivered
// again as soon as it is unblocked).
void HandBackAndResend(int sig) {
  HandBack();
  SetDisposition(sig, SIG_DFL, 0);
  raise(sig);
}

// An end from outside or a crash: the signal comes again as the handler returns.
void OnEnd(int sig) {
  const int saved = errno;
  HandBackAndResend(sig);
  errno = saved;
}

void OnStop(int sig) {
  const int saved = errno;
  HandBackAndResend(sig);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, sig);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // stops here until SIGCONT
  SetDisposition(sig, OnStop, SA_RESTART);
  OnContinue(SIGCONT);  // continued: as after any SIGCONT
  errno = saved;
}

}  // namespace

void RestoreState::SetTerminal(int fd, const termios& saved, const termios& raw) {
  fd_ = fd;
  saved_ = saved;
  raw_ = raw;
  armed_.store(fd >= 0);
}

void RestoreState::SetRestoreBytes(std::string_view bytes) {
  const int next = 1 - active_.load();
  const std::size_t n = std::min(bytes.size(), kMaxBytes);
  std::memcpy(bytes_[next], bytes.data(), n);
  sizes_[next] = n;
  active_.store(next);  // a handler sees either the old or the new bytes, whole
}

void RestoreState::HandBack() const {
  if (fd_ < 0) return;
  const int active = active_.load();
  WriteAllToFd(fd_, bytes_[active], sizes_[active]);
  tcsetattr(fd_, TCSANOW, &saved_);
}

void RestoreState::ReenterRaw() const {
  if (fd_ >= 0) tcsetattr(fd_, TCSANOW, &raw_);
}

bool InstallSignalHandlers(RestoreState* state) {
  theState.store(state);
  if (eventPipe[0] < 0 && pipe2(eventPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  SetDisposition(SIGINT, OnBreak, 0);  // no restart: a blocking read wakes up with EINTR
  SetDisposition(SIGWINCH, OnResize, SA_RESTART);
  SetDisposition(SIGCONT, OnContinue, SA_RESTART);
  SetDisposition(SIGTSTP, OnStop, SA_RESTART);
  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  const int onStack = sigaltstack(&stack, nullptr) == 0 ? SA_ONSTACK : 0;
  for (int end : kEnds) {
    // Under nohup a hangup stays ignored: the program then ends at the end of its input.
    struct sigaction inherited {};
    if (end == SIGHUP && sigaction(SIGHUP, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) continue;
    SetDisposition(end, OnEnd, onStack);
  }
  SetDisposition(SIGPIPE, SIG_IGN, 0);
  // Past the file-size limit a write then fails with EFBIG instead of killing the program: a
  // capture-file printer ends on the failure path, standard output just loses the rest.
  SetDisposition(SIGXFSZ, SIG_IGN, 0);
  return true;
}

int SignalEventFd() { return eventPipe[0]; }

SignalEvents TakeSignalEvents() {
  DrainEventPipe();
  detail::repaintRequested.store(false);
  SignalEvents events;
  events.ctrlBreaks = pendingBreaks.exchange(0);
  events.resized = pendingResize.exchange(false);
  events.continued = pendingContinue.exchange(false);
  return events;
}

void SetRepaintAction(std::function<void()> action) { repaintAction = std::move(action); }

void RepaintIfRequested() {
  if (!detail::repaintRequested.exchange(false)) return;
  const bool resized = pendingResize.exchange(false);
  const bool continued = pendingContinue.exchange(false);
  if ((resized || continued) && repaintAction) repaintAction();
}

bool TakeRepaintEventsInWait() {
  DrainEventPipe();
  RepaintIfRequested();
  if (pendingBreaks.load() == 0) return true;
  Wake();
  return false;
}

}  // namespace envelope::platform
