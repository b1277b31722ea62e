#include "platform/printer/spooling/cups_queue.hpp"

#include <iterator>
#include <memory>

#include "platform/printer/spooling/cups_scheduler.hpp"

namespace envelope::platform {
namespace {

struct DestFree {
  void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
struct IppDelete {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDelete>;

// What the check of a queue asks the scheduler for.
constexpr const char* kAttributes[] = {"printer-is-accepting-jobs", "printer-state-message", "printer-make-and-model",
                                       "printer-device-id", "member-names"};

std::string Text(ipp_t* response, const char* name) {
  const char* value = ippGetString(ippFindAttribute(response, name, IPP_TAG_ZERO), 0, nullptr);
  return value != nullptr ? value : "";
}

// One request about `queue` (none: about the scheduler), asking for kAttributes.
Ipp Request(http_t* http, ipp_op_t operation, const std::string& queue) {
  ipp_t* request = ippNewRequest(operation);
  if (!queue.empty()) {
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     queue.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  }
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(std::size(kAttributes)), nullptr, kAttributes);
  return Ipp(cupsDoRequest(http, request, "/"));  // takes the request; null when nothing answered
}

// The scheduler's own view of the queue. libcups' destination lookup falls back to its own
// connection, with its own long waits, when a request of it fails; so the queue is asked for
// here first, on the bounded connection, and looked up only once the scheduler has answered.
Ipp GetPrinterAttributes(http_t* http, const std::string& queue) {
  Ipp response = Request(http, IPP_OP_GET_PRINTER_ATTRIBUTES, queue);
  if (cupsLastError() > IPP_STATUS_OK_CONFLICTING) return nullptr;
  return response;
}

CupsPrinterDescription Description(ipp_t* response) {
  return {Text(response, "printer-make-and-model"), Text(response, "printer-device-id")};
}

// The queue's printer, or a class's members; a member that cannot be asked about is described
// as knowing no language.
std::vector<CupsPrinterDescription> Printers(http_t* http, ipp_t* response) {
  ipp_attribute_t* members = ippFindAttribute(response, "member-names", IPP_TAG_NAME);
  if (members == nullptr) return {Description(response)};
  std::vector<CupsPrinterDescription> printers;
  for (int i = 0; i < ippGetCount(members); ++i) {
    const Ipp member = GetPrinterAttributes(http, ippGetString(members, i, nullptr));
    printers.push_back(member != nullptr ? Description(member.get()) : CupsPrinterDescription{});
  }
  return printers;
}

using Dest = std::unique_ptr<cups_dest_t, DestFree>;

Dest NamedDest(http_t* http, const std::string& queue, const std::string& instance) {
  return Dest(cupsGetNamedDest(http, queue.empty() ? nullptr : queue.c_str(),
                               instance.empty() ? nullptr : instance.c_str()));
}

}  // namespace

std::optional<CupsQueue> FindCupsQueue(const CupsScheduler& scheduler, const std::string& queue,
                                       const std::string& instance, std::string& reason) {
  http_t* http = scheduler.Http();
  Ipp response;
  Dest dest;
  if (!queue.empty()) {
    if ((response = GetPrinterAttributes(http, queue)) != nullptr) dest = NamedDest(http, queue, instance);
  } else if (Request(http, IPP_OP_CUPS_GET_DEFAULT, "") != nullptr && (dest = NamedDest(http, "", "")) != nullptr) {
    response = GetPrinterAttributes(http, dest->name);  // the scheduler answered: the default is looked up
  }
  if (response == nullptr || dest == nullptr) {
    reason = scheduler.Error();
    return std::nullopt;
  }
  CupsQueue found;
  found.name = dest->name;
  for (int i = 0; i < dest->num_options; ++i) found.options.emplace_back(dest->options[i].name, dest->options[i].value);
  found.acceptingJobs = ippGetBoolean(ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN), 0);
  found.stateMessage = Text(response.get(), "printer-state-message");
  found.printers = Printers(http, response.get());
  return found;
}

}  // namespace envelope::platform
