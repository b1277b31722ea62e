// The printers that would print here, as --printers lists them: each queue of the scheduler in
// force (raw, PCL or PDF, as the cups: printer would send to it) and each driverless printer
// that DNS-SD finds on the network (its ipp:// URI, its paper for envelopes).
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace envelope::platform {

struct ListedPrinter {
  std::string lpt1;  // the LPT1 value that prints to it: "cups:office", "ipp://..."
  std::string what;  // "CUPS queue, raw: the PCL as it is"
};

// The scheduler's queues, each request within `schedulerTime`; none when no scheduler answers.
// `reached`: whether one did.
std::vector<ListedPrinter> ListSchedulerQueues(std::chrono::milliseconds schedulerTime, bool& reached);

// The driverless printers found by DNS-SD within `browseTime`, each asked what paper it has
// within the same time. `schedulerRuns`: each gets a cups:NAME line too, printed through a
// temporary queue of the scheduler.
std::vector<ListedPrinter> ListDriverlessPrinters(std::chrono::milliseconds browseTime, bool schedulerRuns);

}  // namespace envelope::platform
