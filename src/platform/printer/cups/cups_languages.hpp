// Whether a print queue's printer takes the job's PCL as it is.
#pragma once

#include <string_view>

namespace envelope::platform {

// The make and model CUPS reports for a raw queue, which passes jobs on untouched.
inline constexpr std::string_view kRawQueueModel = "Local Raw Printer";

// True for a raw queue, a printer whose IEEE 1284 device id lists PCL (PCL, PCL5, PCL5E,
// PCL5C) in its CMD: or COMMAND SET: field, or one whose make and model names PCL or a
// LaserJet. PCL XL and PCLm alone are other languages and do not count.
bool SpeaksPcl(std::string_view makeAndModel, std::string_view deviceId);

}  // namespace envelope::platform
