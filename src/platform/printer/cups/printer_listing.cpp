#include "platform/printer/cups/printer_listing.hpp"

#include <cups/cups.h>

#include <algorithm>
#include <future>
#include <cstdlib>
#include <memory>

#include "platform/printer/cups/cups_languages.hpp"
#include "platform/printer/cups/cups_queue.hpp"
#include "platform/printer/cups/cups_scheduler.hpp"
#include "platform/printer/cups/ipp_message.hpp"
#include "platform/printer/cups/ipp_printer.hpp"

namespace envelope::platform {
namespace {

constexpr std::chrono::milliseconds kResolveTime{3000};

std::string Option(const cups_dest_t& dest, const char* name) {
  const char* value = cupsGetOption(name, dest.num_options, dest.options);
  return value != nullptr ? value : "";
}

// What the cups: printer sends to the queue, as it decides with format=auto.
std::string QueueKind(const CupsQueue& queue) {
  const bool pcl = !queue.printers.empty() && std::all_of(queue.printers.begin(), queue.printers.end(), [](const auto& p) {
    return SpeaksPcl(p.makeAndModel, p.deviceId);
  });
  const std::string model = queue.printers.size() == 1 ? queue.printers.front().makeAndModel : "";
  if (pcl && model == kRawQueueModel) return "raw: the PCL as it is";
  const std::string of = model.empty() ? "" : " (" + model + ")";
  return (pcl ? "PCL" : "PDF") + of;
}

using Clock = std::chrono::steady_clock;

// libcups asks on the way whether to go on resolving or connecting: until the deadline.
int BeforeDeadline(void* deadline, unsigned, cups_dest_t*) {
  return Clock::now() < *static_cast<const Clock::time_point*>(deadline) ? 1 : 0;
}

// One printer found, its own copy of the destination.
struct OneDest {
  int count = 0;
  cups_dest_t* dest = nullptr;
  ~OneDest() { cupsFreeDests(count, dest); }
};

// The printer's own URI (resolved from its DNS-SD name) and its envelope paper, all before the
// deadline.
std::string Describe(cups_dest_t& dest, Clock::time_point deadline) {
  const std::string info = Option(dest, "printer-info");
  std::string what = "driverless printer \"" + (info.empty() ? std::string(dest.name) : info) + "\"";
  const std::string model = Option(dest, "printer-make-and-model");
  if (!model.empty()) what += " (" + model + ")";
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  const std::chrono::milliseconds time = std::max(left, std::chrono::milliseconds(1));
  char resource[1024] = "";
  http_t* http = cupsConnectDest(&dest, CUPS_DEST_FLAGS_DEVICE, static_cast<int>(time.count()), nullptr, resource,
                                 sizeof resource, BeforeDeadline, &deadline);
  if (http == nullptr) return what + ", not answering";
  httpSetTimeout(http, std::chrono::duration<double>(time).count(), nullptr, nullptr);
  const std::string uri = Option(dest, "device-uri");
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(kIppPrinterAttributes.size()), nullptr, kIppPrinterAttributes.data());
  const IppMessage response(cupsDoRequest(http, request, resource));
  httpClose(http);
  what += " at " + uri;
  if (response == nullptr || cupsLastError() > IPP_STATUS_OK_CONFLICTING) return what + ", not answering";
  const IppPrinterAttributes printer = ReadPrinterAttributes(response.get());
  const std::string envelopes = EnvelopeMediaNames(printer.media);
  if (!ChooseDocumentFormat(printer.formats)) what += ", takes none of PDF, PWG raster and PCL";
  return what + (envelopes.empty() ? ", no envelope paper" : ", envelopes: " + envelopes);
}

// The browse. libcups takes some seconds to resolve a name, so each printer is asked about
// on a thread of its own as soon as it is found, while the browse goes on.
struct Browse {
  Clock::time_point deadline;  // for the questions to the printers
  struct Printer {
    std::string service;  // "ipps://Desk%20Printer._ipps._tcp.local/"
    std::string name;     // what libcups calls it: "Desk_Printer"
    std::future<std::string> what;
  };
  std::vector<Printer> found;
};

int Found(void* context, unsigned flags, cups_dest_t* dest) {
  auto& browse = *static_cast<Browse*>(context);
  if ((flags & CUPS_DEST_FLAGS_REMOVED) != 0) return 1;
  try {
    const std::string service = Option(*dest, "device-uri");
    const auto known = std::find_if(browse.found.begin(), browse.found.end(),
                                    [&service](const Browse::Printer& p) { return p.service == service; });
    if (known != browse.found.end()) return 1;
    auto copy = std::make_shared<OneDest>();
    copy->count = cupsCopyDest(dest, 0, &copy->dest);
    if (copy->dest == nullptr) return 1;
    const Clock::time_point deadline = browse.deadline;
    browse.found.push_back({service, dest->name, std::async(std::launch::async, [copy, deadline] {
                              return Describe(*copy->dest, deadline);
                            })});
  } catch (...) {
    return 0;  // no memory or no thread: the browse ends
  }
  return 1;
}

}  // namespace

std::vector<ListedPrinter> ListSchedulerQueues(std::chrono::milliseconds schedulerTime, bool& reached) {
  std::vector<ListedPrinter> listed;
  CupsScheduler scheduler;
  reached = scheduler.Connect(schedulerTime);
  if (!reached) return listed;
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(scheduler.Http(), &dests);
  for (int i = 0; i < count; ++i) {
    const cups_dest_t& dest = dests[i];
    // libcups lists the printers DNS-SD finds among the destinations too: those come later.
    if ((std::strtoul(Option(dest, "printer-type").c_str(), nullptr, 10) & CUPS_PRINTER_DISCOVERED) != 0) continue;
    const std::string name = std::string(dest.name) + (dest.instance != nullptr ? std::string("/") + dest.instance : "");
    scheduler.Extend(schedulerTime);
    SchedulerError error;
    const std::optional<CupsQueue> queue =
        FindCupsQueue(scheduler, dest.name, dest.instance != nullptr ? dest.instance : "", error);
    std::string what = "CUPS queue, " + (queue ? QueueKind(*queue) : error.reason);
    if (queue && !queue->acceptingJobs) what += ", not accepting jobs";
    if (dest.is_default) what += ", the default destination (cups:)";
    listed.push_back({"cups:" + name, what});
  }
  cupsFreeDests(count, dests);
  return listed;
}

std::vector<ListedPrinter> ListDriverlessPrinters(std::chrono::milliseconds browseTime, bool schedulerRuns) {
  Browse browse;
  // A name takes libcups two seconds or so to resolve; one found late in the browse is given
  // that long too.
  browse.deadline = Clock::now() + browseTime + kResolveTime;
  cupsEnumDests(CUPS_DEST_FLAGS_NONE, static_cast<int>(browseTime.count()), nullptr, CUPS_PRINTER_DISCOVERED,
                CUPS_PRINTER_DISCOVERED, Found, &browse);
  std::vector<ListedPrinter> listed;
  for (auto& printer : browse.found) {
    listed.push_back({printer.service, printer.what.get()});
    if (schedulerRuns) listed.push_back({"cups:" + printer.name, "the same printer through the scheduler"});
  }
  return listed;
}

}  // namespace envelope::platform
