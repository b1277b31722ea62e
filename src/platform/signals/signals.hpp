// The program's signal handlers. SIGINT (Ctrl-Break), SIGWINCH and SIGCONT become events (see
// signal_events.hpp). The ends from outside (SIGTERM, SIGHUP, SIGQUIT) and crashes (SIGSEGV,
// SIGABRT, SIGBUS, SIGFPE, SIGILL) hand the terminal back and then take their default course.
// SIGTSTP hands the terminal back, stops, and on continuing makes it raw again and asks for a
// repaint. SIGPIPE and SIGXFSZ are ignored: a write to a closed pipe or past the file-size limit
// fails with its error instead.
#pragma once

#include <termios.h>

#include <atomic>
#include <cstddef>
#include <string_view>

namespace envelope::platform {

// What the handlers need to hand the terminal back, kept without allocation so that they can
// use it. Must live until the process ends.
class RestoreState {
 public:
  static constexpr std::size_t kMaxBytes = 256;

  // The terminal and its two sets of modes; arms the handlers.
  void SetTerminal(int fd, const termios& saved, const termios& raw);
  // The bytes that put the terminal's screen state back (colours, cursor); longer ones are cut.
  void SetRestoreBytes(std::string_view bytes);
  // The terminal has been handed back by the program itself: the handlers leave it alone.
  void Disarm() { armed_.store(false); }
  bool Armed() const { return armed_.load(); }

  // Async-signal-safe: writes the restore bytes and puts the saved modes back.
  void HandBack() const;
  // Async-signal-safe: raw modes again (after a stop).
  void ReenterRaw() const;

 private:
  int fd_ = -1;
  termios saved_{};
  termios raw_{};
  char bytes_[2][kMaxBytes] = {};
  std::size_t sizes_[2] = {0, 0};
  std::atomic<int> active_{0};
  std::atomic<bool> armed_{false};
};

// Installs every handler; `state` (may be without a terminal) must outlive the process's use of
// them. Also creates the event pipe (close-on-exec, non-blocking).
bool InstallSignalHandlers(RestoreState* state);

}  // namespace envelope::platform
