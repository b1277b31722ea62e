// The console of this run: which terminal (if any) is the display and the keyboard, and what
// standard input and output are. Made once at start, before anything is shown.
#pragma once

#include <memory>

#include "platform/byte_sink.hpp"
#include "platform/display.hpp"
#include "platform/keys/key_source.hpp"

namespace envelope::platform {

class Console {
 public:
  virtual ~Console() = default;

  virtual Display& GetDisplay() = 0;
  virtual KeySource& Keys() = 0;
  // Standard output when it is not the console (redirected), else nullptr.
  virtual ByteSink* RedirectedOutput() = 0;
  // Standard input and standard output both the console (the terminal).
  virtual bool BothAreConsole() const = 0;
  // Puts the terminal back as it was found: modes, colours, a visible cursor in its default
  // shape. Idempotent; also run from the terminating signal handlers.
  virtual void Restore() = 0;

  // Looks at standard input and output, opens the terminal if there is one (standard output
  // when it is a terminal, else /dev/tty), sets raw mode and installs the signal handlers.
  static std::unique_ptr<Console> Open();
};

}  // namespace envelope::platform
