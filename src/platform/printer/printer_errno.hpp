// How the system's error numbers for a printer open or write map onto the port statuses, and
// the words the diagnostic line gives for them.
#pragma once

#include <chrono>
#include <string>

#include "platform/printer/printer_port.hpp"

namespace envelope::platform {

PortStatus StatusFromErrno(int error);

// The system's own words for an error number ("Connection refused").
std::string SystemReason(int error);

// "60 s", "300 ms": a time limit as the diagnostic line states it.
std::string DurationText(std::chrono::milliseconds duration);

// Why one byte's write ended in `status`, `error` being errno right after it: a printer that
// took no byte within the not-ready time, else the system's words for the error.
std::string WriteFailureReason(PortStatus status, int error, std::chrono::milliseconds notReady);

}  // namespace envelope::platform
