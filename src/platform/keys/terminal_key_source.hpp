// The keyboard of a terminal: its bytes decoded to key events, Ctrl-Break (SIGINT) and the
// repaints after a resize or a continue taken in order with the keys. Waits in poll() on the
// terminal and the signal events together; uses a timeout only while the decoder holds the
// start of a sequence (kEscapeTimeout). A hangup, end of file or read error is the end of
// input, given at once on every Next() after the keys decoded before it. The descriptor stays
// the caller's: it is neither closed nor switched to non-blocking mode.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/keys/key_sequences.hpp"
#include "platform/keys/key_source.hpp"
#include "platform/signals/signal_channel.hpp"

namespace envelope::platform {

// `onRepaint` runs (inside Next() or KeyWaiting()) after each resize or continue.
std::unique_ptr<KeySource> MakeTerminalKeySource(int terminalFd, std::function<void()> onRepaint,
                                                 SignalChannel signals,
                                                 std::vector<KeySequence> table);

// The process's signals and the key table of the terminal this program runs on, read from
// terminfo when the first bytes come.
std::unique_ptr<KeySource> MakeTerminalKeySource(int terminalFd, std::function<void()> onRepaint);

}  // namespace envelope::platform
