/*
 * Joins display, keyboard, signal handling and redirected output into one console for the run. The
 * constructor opens the terminal, records how to restore it, then installs the handlers and picks
 * a key source. Display and keyboard are chosen separately: keys come from standard input even
 * when the display is another terminal. Restore() runs at most once, from the caller or the
 * destructor.
 */
#include "platform/console.hpp"

#include <unistd.h>

#include "platform/keys/byte_key_source.hpp"
#include "platform/fd_byte_sink.hpp"
#include "platform/signals/signal_events.hpp"
#include "platform/signals/signals.hpp"
#include "platform/terminal/terminal.hpp"
#include "platform/terminal/terminal_caps.hpp"
#include "platform/terminal/terminal_display.hpp"
#include "platform/keys/terminal_key_source.hpp"

namespace envelope::platform {
namespace {

// The signal handlers read it until the process ends.
RestoreState& ProcessRestoreState() {
  static RestoreState state;
  return state;
}

class TerminalConsole final : public Console {
 public:
  TerminalConsole() : stdinIsTerminal_(isatty(STDIN_FILENO) == 1), stdoutIsTerminal_(isatty(STDOUT_FILENO) == 1) {
    RestoreState& restoreState = ProcessRestoreState();
    terminal_ = Terminal::Open();
    if (terminal_) {
      display_ = std::make_unique<TerminalDisplay>(*terminal_, QueryRenderCaps(terminal_->Fd()), &restoreState);
      if (terminal_->EnterRawMode()) {
        // Recorded only once raw mode is on, and before the handlers are installed below, so that
        // they start with the modes to put back.
        restoreState.SetTerminal(terminal_->Fd(), terminal_->SavedModes(), terminal_->RawModes());
      }
    }
    InstallSignalHandlers(&restoreState);
    auto onRepaint = [this] {
      if (display_) display_->Repaint();
    };
    // Keys are read from standard input itself: it is the keyboard when it is a terminal.
    SetRepaintAction(onRepaint);  // also while the printer takes the job
    // Redirected input gives plain bytes without decoding of key sequences, even if a display was
    // opened.
    keys_ = stdinIsTerminal_ ? MakeTerminalKeySource(STDIN_FILENO, onRepaint)
                             : MakeByteKeySource(STDIN_FILENO, onRepaint);
    if (!stdoutIsTerminal_) redirected_ = std::make_unique<FdByteSink>(STDOUT_FILENO);
  }

  ~TerminalConsole() override {
    // The repaint action captures `this`, so it must be gone before the members are destroyed.
    SetRepaintAction(nullptr);
    Restore();
  }

  Display& GetDisplay() override {
    if (display_) return *display_;
    return nullDisplay_;
  }
  KeySource& Keys() override { return *keys_; }
  ByteSink* RedirectedOutput() override { return redirected_.get(); }
  bool BothAreConsole() const override { return stdinIsTerminal_ && stdoutIsTerminal_; }

  void Restore() override {
    // Makes the destructor's call do nothing after an explicit Restore().
    if (restored_) return;
    restored_ = true;
    ProcessRestoreState().Disarm();
    if (!terminal_) return;
    if (display_) terminal_->WriteAll(display_->RestoreSequence());
    terminal_->RestoreModes();
  }

 private:
  bool stdinIsTerminal_;
  bool stdoutIsTerminal_;
  bool restored_ = false;
  std::unique_ptr<Terminal> terminal_;
  std::unique_ptr<TerminalDisplay> display_;
  NullDisplay nullDisplay_;
  std::unique_ptr<KeySource> keys_;
  std::unique_ptr<FdByteSink> redirected_;
};

}  // namespace

std::unique_ptr<Console> Console::Open() { return std::make_unique<TerminalConsole>(); }

}  // namespace envelope::platform
