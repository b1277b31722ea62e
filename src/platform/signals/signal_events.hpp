// Signals that are not an end of the program reach the main loop as events through a pipe, so
// that the keyboard wait (poll) wakes up for them in order with the keys.
#pragma once

#include <atomic>
#include <functional>

namespace envelope::platform {

struct SignalEvents {
  int ctrlBreaks = 0;      // SIGINT: stands for the Ctrl-Break key
  bool resized = false;    // SIGWINCH
  bool continued = false;  // SIGCONT after a stop: the terminal needs raw mode and a repaint
};

// A descriptor that becomes readable when an event is pending; -1 before InstallSignalHandlers.
int SignalEventFd();

// Takes (and clears) every pending event. Never blocks.
SignalEvents TakeSignalEvents();

// Waits other than the keyboard's (the printer's, while a job is sent) repaint as soon as a
// resize or a continue comes, through the action the console sets here.
void SetRepaintAction(std::function<void()> action);

namespace detail {
inline std::atomic<bool> repaintRequested{false};  // a resize or a continue is pending
}  // namespace detail

// Whether a resize or continue is pending: one load, to be asked between any two bytes.
inline bool RepaintRequested() { return detail::repaintRequested.load(std::memory_order_relaxed); }

// Takes the pending resize and continue events and runs the repaint action for them; a pending
// Ctrl-Break stays for the keyboard. The event descriptor is left as it is.
void RepaintIfRequested();

// For a wait that watches SignalEventFd() besides its own descriptor, once the event
// descriptor is readable: empties it and repaints as RepaintIfRequested. Returns false when a
// Ctrl-Break is pending: the descriptor is then readable again for the keyboard, and this wait
// should stop watching it.
bool TakeRepaintEventsInWait();

}  // namespace envelope::platform
