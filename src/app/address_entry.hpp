// Address entry: the five numbered prompts on the entry field.
#pragma once

#include "job/address_lines.hpp"
#include "services/keyboard.hpp"
#include "services/text_screen.hpp"

namespace envelope {

// Asks for all five lines, "#1 -----> " to "#5 -----> " on rows 12-16 from column 24, in
// the colours in force, and returns them exactly as typed.
AddressLines ReadAddressLines(TextScreen& screen, Keyboard& keyboard);

}  // namespace envelope
