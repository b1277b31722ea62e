// A print queue as the scheduler describes it: what the destination names resolve to, whether
// it takes jobs, and what its printer says it speaks.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/printer/spooling/cups_scheduler.hpp"

namespace envelope::platform {

// What a printer says about itself.
struct CupsPrinterDescription {
  std::string makeAndModel;  // "Local Raw Printer" for a raw queue
  std::string deviceId;      // IEEE 1284 device id, empty when unknown
};

struct CupsQueue {
  std::string name;
  // The destination's own options (its instance's, from lpoptions), sent with every job as lp does.
  std::vector<std::pair<std::string, std::string>> options;
  bool acceptingJobs = false;
  std::string stateMessage;  // why the queue rejects jobs, when it was given a reason
  // The queue's printer; for a class, every member's (the class may send a job to any).
  std::vector<CupsPrinterDescription> printers;
};

// Looks the destination up on the connected scheduler as lp does: an empty `queue` is the
// user's default (LPDEST, PRINTER, lpoptions, the server's default). Nullopt when there is no
// such destination or the scheduler does not answer; `reason` then says why.
std::optional<CupsQueue> FindCupsQueue(const CupsScheduler& scheduler, const std::string& queue,
                                       const std::string& instance, std::string& reason);

}  // namespace envelope::platform
