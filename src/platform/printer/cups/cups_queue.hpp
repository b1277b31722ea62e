// A print queue as the scheduler describes it: what the destination names resolve to, whether
// it takes jobs, and what its printer says it speaks.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/printer/cups/cups_scheduler.hpp"

namespace envelope::platform {

// What a printer says about itself.
struct CupsPrinterDescription {
  std::string makeAndModel;  // "Local Raw Printer" for a raw queue
  std::string deviceId;      // IEEE 1284 device id, empty when unknown
  std::string deviceUri;     // where the scheduler sends its jobs ("ipp://host/ipp/print")
};

// A destination's options: lpoptions' for it and the scheduler's defaults, by name.
using CupsOptions = std::vector<std::pair<std::string, std::string>>;

struct CupsQueue {
  std::string name;
  // The destination's own options (its instance's, from lpoptions), sent with every job as lp
  // does. A queue named without an instance has them only once asked for (DestinationOptions):
  // only its jobs need them.
  CupsOptions options;
  bool optionsKnown = true;
  bool acceptingJobs = false;
  bool paused = false;       // stopped: takes jobs and keeps them until it is resumed
  std::string stateMessage;  // why the queue rejects jobs, when it was given a reason
  // The queue's printer; for a class, every member's (the class may send a job to any).
  std::vector<CupsPrinterDescription> printers;
};

// Looks the destination up on the connected scheduler as lp does: an empty `queue` is the
// user's default (LPDEST, PRINTER, lpoptions, the server's default); an instance is one the
// user's or the system's lpoptions defines. Every request goes over the scheduler's bounded
// connection. Nullopt when there is no such destination or instance or the scheduler does not
// answer; `error` then says why.
std::optional<CupsQueue> FindCupsQueue(CupsScheduler& scheduler, const std::string& queue,
                                       const std::string& instance, SchedulerError& error);

// The options of queue `queue` itself (no instance), as lp sends them with its jobs; nullopt
// when the scheduler does not answer, and `error` says why.
std::optional<CupsOptions> DestinationOptions(CupsScheduler& scheduler, const std::string& queue, SchedulerError& error);

// What a printer the scheduler reaches over IPP (device URI ipp:// or ipps://) says it takes
// (document-format-supported), asked of the printer itself within `limit`; nothing for a
// printer of another kind, or one that does not answer.
std::optional<std::vector<std::string>> PrinterFormats(const std::string& deviceUri, std::chrono::milliseconds limit);

// Whether such a list names PCL.
bool TakesPcl(const std::vector<std::string>& formats);

// "ipp://localhost/printers/QUEUE", the queue's name encoded as a URI path needs it; the
// scheduler finds a class by the same form.
std::string CupsPrinterUri(const std::string& queue);

}  // namespace envelope::platform
