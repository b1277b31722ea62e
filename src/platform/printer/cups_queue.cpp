#include "platform/printer/cups_queue.hpp"

#include <memory>

#include "platform/printer/cups_scheduler.hpp"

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
                                       "printer-device-id"};

std::string Text(ipp_t* response, const char* name) {
  const char* value = ippGetString(ippFindAttribute(response, name, IPP_TAG_ZERO), 0, nullptr);
  return value != nullptr ? value : "";
}

// The scheduler's own view of the queue, whatever the destination's cached options say.
Ipp GetPrinterAttributes(http_t* http, const std::string& name) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                   name.c_str());
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(std::size(kAttributes)), nullptr, kAttributes);
  Ipp response(cupsDoRequest(http, request, "/"));  // takes the request
  if (cupsLastError() > IPP_STATUS_OK_CONFLICTING) return nullptr;
  return response;
}

}  // namespace

std::optional<CupsQueue> FindCupsQueue(http_t* http, const std::string& queue, const std::string& instance,
                                       std::string& reason) {
  const std::unique_ptr<cups_dest_t, DestFree> dest(cupsGetNamedDest(
      http, queue.empty() ? nullptr : queue.c_str(), instance.empty() ? nullptr : instance.c_str()));
  if (dest == nullptr) {
    reason = CupsScheduler::Error();
    return std::nullopt;
  }
  const Ipp response = GetPrinterAttributes(http, dest->name);
  if (response == nullptr) {
    reason = CupsScheduler::Error();
    return std::nullopt;
  }
  CupsQueue found;
  found.name = dest->name;
  for (int i = 0; i < dest->num_options; ++i) found.options.emplace_back(dest->options[i].name, dest->options[i].value);
  found.acceptingJobs = ippGetBoolean(ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN), 0);
  found.stateMessage = Text(response.get(), "printer-state-message");
  found.makeAndModel = Text(response.get(), "printer-make-and-model");
  found.deviceId = Text(response.get(), "printer-device-id");
  return found;
}

}  // namespace envelope::platform
