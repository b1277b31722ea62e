// How the system's error numbers for a printer open or write map onto the port statuses.
#pragma once

#include "platform/printer/printer_port.hpp"

namespace envelope::platform {

PortStatus StatusFromErrno(int error);

}  // namespace envelope::platform
