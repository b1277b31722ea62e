// The text of a single-precision number as the printer gets it: the sign position ("-" or a
// blank), at most 7 significant digits in plain or exponent notation, one trailing blank.
#pragma once

#include "services/text.hpp"

namespace envelope {

// 3 to 14 bytes for every finite value. The exact decimal value is rounded half up to 16
// significant digits and that digit string half up to 7; plain notation when no more than 7
// digits stand before and no more than 7 after the point (and no 0 before the point), else
// d.ddddddE+xx. Values that are not finite (never read from the settings) come out as the sign
// position, "INF" or "NAN", and the blank.
Text NumericPrintForm(float value);

}  // namespace envelope
