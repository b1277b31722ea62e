// Signals that are not an end of the program reach the main loop as events through a pipe, so
// that the keyboard wait (poll) wakes up for them in order with the keys.
#pragma once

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

}  // namespace envelope::platform
