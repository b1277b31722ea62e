// The keyboard queue: is a key waiting, take the next key (waiting if none), discard all.
#pragma once

#include "platform/keys/key_event.hpp"

namespace envelope::platform {

class KeySource {
 public:
  virtual ~KeySource() = default;
  // The oldest waiting key; blocks in the kernel until one comes. Returns Key::EndOfInput once
  // the input is gone, and on every call after that.
  virtual KeyEvent Next() = 0;
  // True when Next() would return at once with a key already typed.
  virtual bool KeyWaiting() = 0;
  // Drops every waiting key: the terminal's queue and anything decoded but not yet taken.
  virtual void DiscardWaiting() = 0;
  // Whether keys come from a keyboard (a terminal) rather than redirected bytes.
  virtual bool IsConsole() const = 0;
};

}  // namespace envelope::platform
