// The five address lines of one envelope, exactly as typed (0-255 bytes each, no line end).
#pragma once

#include <array>

#include "services/text.hpp"

namespace envelope {

inline constexpr int kAddressLineCount = 5;
using AddressLines = std::array<Text, kAddressLineCount>;

}  // namespace envelope
