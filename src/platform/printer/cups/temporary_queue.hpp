// A driverless printer on the network printed to by its name through the scheduler, without an
// administrator: the scheduler makes a temporary queue for it (CUPS-Create-Local-Printer, as lp
// does for a printer it finds by DNS-SD), which it removes again once it has been idle a while.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace envelope::platform {

// Looks for a printer DNS-SD finds under `name` (libcups' name for it, "Desk_Printer", or the
// one it announces, "Desk Printer") within `browseTime`, and has the scheduler libcups uses make
// its temporary queue within `limit`. The queue's name, or nothing with `reason`.
std::optional<std::string> MakeTemporaryQueue(const std::string& name, std::chrono::milliseconds browseTime,
                                              std::chrono::milliseconds limit, std::string& reason);

}  // namespace envelope::platform
