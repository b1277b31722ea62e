// The three settings read from ENV.DAT at start; they live for the whole run.
#pragma once

#include <cstddef>

#include "services/text.hpp"

namespace envelope {

struct EnvelopeSettings {
  Text fontMode;           // upper-cased when read; its first bytes only (see settings_fields.hpp)
  float blankLines = 0.0f; // empty printer lines before the address
  float leftMargin = 0.0f; // value of the printer's left-margin command
  std::size_t fontModeLength = 0;  // the length of the whole font-mode word in the file
};

}  // namespace envelope
