// The three settings read from ENV.DAT at start; they live for the whole run.
#pragma once

#include "services/text.hpp"

namespace envelope {

struct EnvelopeSettings {
  Text fontMode;           // upper-cased when read
  float blankLines = 0.0f; // empty printer lines before the address
  float leftMargin = 0.0f; // value of the printer's left-margin command
};

}  // namespace envelope
