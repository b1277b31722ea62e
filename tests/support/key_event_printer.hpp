// Readable key events in test failure messages.
#pragma once

#include <ostream>

#include "platform/keys/key_event.hpp"

namespace envelope::platform {

inline void PrintTo(const KeyEvent& e, std::ostream* os) {
  *os << "{key " << static_cast<int>(e.key) << ", code " << static_cast<int>(e.code) << ", mods "
      << static_cast<int>(e.modifiers) << "}";
}

}  // namespace envelope::platform
