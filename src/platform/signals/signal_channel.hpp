// Where a key source learns of the signals that reach the keyboard wait: the descriptor to
// wait on and the call that takes the pending events. The process's own channel is the one of
// signal_events.hpp; tests give their own.
#pragma once

#include <functional>

#include "platform/signals/signal_events.hpp"

namespace envelope::platform {

struct SignalChannel {
  std::function<int()> eventFd;             // readable when events are pending; -1: none yet
  std::function<SignalEvents()> takeEvents;  // takes and clears them, never blocks
};

inline SignalChannel ProcessSignalChannel() { return {&SignalEventFd, &TakeSignalEvents}; }

}  // namespace envelope::platform
