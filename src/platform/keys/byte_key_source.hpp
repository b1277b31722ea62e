// The keyboard of a run whose standard input is redirected: every byte is the character key
// with its code, untranslated (byte 0 too, as Char(0): no key makes it, so the caller decides
// what it means). End of file or a read error is the end of input, given at once on every
// Next() after the bytes before it. Ctrl-Break (SIGINT) comes after the bytes already read,
// and a resize or continue runs `onRepaint`, as on the terminal. The descriptor stays the
// caller's.
#pragma once

#include <functional>
#include <memory>

#include "platform/keys/key_source.hpp"
#include "platform/signals/signal_channel.hpp"

namespace envelope::platform {

// KeyWaiting() is true while bytes are read and not taken, or more can be read at once (for a
// regular file: until its end). DiscardWaiting() drops the bytes read and not taken and a
// pending Ctrl-Break; it reads no further.
std::unique_ptr<KeySource> MakeByteKeySource(int fd, std::function<void()> onRepaint,
                                             SignalChannel signals);

inline std::unique_ptr<KeySource> MakeByteKeySource(int fd, std::function<void()> onRepaint) {
  return MakeByteKeySource(fd, std::move(onRepaint), ProcessSignalChannel());
}

}  // namespace envelope::platform
