#include "platform/printer/cups/temporary_queue.hpp"

#include <cups/cups.h>

namespace envelope::platform {
namespace {

using Clock = std::chrono::steady_clock;

struct Search {
  const std::string& name;
  int count = 0;
  cups_dest_t* dest = nullptr;  // the printer, once found
  Clock::time_point deadline;
};

int Match(void* context, unsigned flags, cups_dest_t* dest) {
  auto& search = *static_cast<Search*>(context);
  if ((flags & CUPS_DEST_FLAGS_REMOVED) != 0) return 1;
  const char* info = cupsGetOption("printer-info", dest->num_options, dest->options);
  if (search.name != dest->name && (info == nullptr || search.name != info)) return 1;
  search.count = cupsCopyDest(dest, 0, &search.dest);
  return 0;  // found: the browse ends
}

int BeforeDeadline(void* context, unsigned, cups_dest_t*) {
  return Clock::now() < static_cast<Search*>(context)->deadline ? 1 : 0;
}

}  // namespace

std::optional<std::string> MakeTemporaryQueue(const std::string& name, std::chrono::milliseconds browseTime,
                                              std::chrono::milliseconds limit, std::string& reason) {
  Search search{name, 0, nullptr, {}};
  cupsEnumDests(CUPS_DEST_FLAGS_NONE, static_cast<int>(browseTime.count()), nullptr, CUPS_PRINTER_DISCOVERED,
                CUPS_PRINTER_DISCOVERED, Match, &search);
  if (search.dest == nullptr) {
    reason = "no queue " + name + " and no printer of that name found by DNS-SD";
    return std::nullopt;
  }
  // Connecting to the printer through the scheduler has libcups ask it for the queue.
  search.deadline = Clock::now() + limit;
  char resource[1024] = "";
  http_t* http = cupsConnectDest(search.dest, CUPS_DEST_FLAGS_NONE, static_cast<int>(limit.count()), nullptr, resource,
                                 sizeof resource, BeforeDeadline, &search);
  const char* uri = cupsGetOption("printer-uri-supported", search.dest->num_options, search.dest->options);
  std::optional<std::string> queue;
  if (http != nullptr && uri != nullptr) {
    const std::string printerUri = uri;  // "ipp://localhost/printers/Desk_Printer"
    queue = printerUri.substr(printerUri.rfind('/') + 1);
  } else {
    reason = "the scheduler made no queue for the printer " + name + ": " + cupsLastErrorString();
  }
  if (http != nullptr) httpClose(http);
  cupsFreeDests(search.count, search.dest);
  return queue;
}

}  // namespace envelope::platform
