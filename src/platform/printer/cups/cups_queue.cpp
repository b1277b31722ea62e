#include "platform/printer/cups/cups_queue.hpp"

#include <strings.h>

#include <algorithm>
#include <iterator>
#include <memory>

#include "platform/printer/cups/cups_scheduler.hpp"
#include "platform/printer/cups/ipp_message.hpp"

namespace envelope::platform {
namespace {

// The user's destinations: the scheduler's queues with the instances and options of
// lpoptions, the default marked. A named queue without an instance is asked about alone, as lp
// asks (one request, and no list of every queue and every printer on the network); the default
// or an instance needs the whole list. Freed as a whole.
class Destinations {
 public:
  Destinations(http_t* http, const char* queue, const char* instance) {
    if (queue != nullptr && instance == nullptr) {
      dests_ = cupsGetNamedDest(http, queue, nullptr);
      count_ = dests_ != nullptr ? 1 : 0;
    } else {
      count_ = cupsGetDests2(http, &dests_);
    }
  }
  ~Destinations() { cupsFreeDests(count_, dests_); }
  Destinations(const Destinations&) = delete;
  Destinations& operator=(const Destinations&) = delete;

  // The scheduler did not answer the request for the list.
  bool Failed() const { return count_ == 0 && cupsLastError() > IPP_STATUS_OK_CONFLICTING && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND; }
  // Null queue: the default. Null instance: the queue itself.
  const cups_dest_t* Find(const char* queue, const char* instance) const {
    return cupsGetDest(queue, instance, count_, dests_);
  }

 private:
  cups_dest_t* dests_ = nullptr;
  int count_ = 0;
};

constexpr const char* kPclFormat = "application/vnd.hp-PCL";

// What the check of a queue asks the scheduler for.
constexpr const char* kAttributes[] = {"printer-is-accepting-jobs", "printer-state", "printer-state-message",
                                       "printer-make-and-model", "printer-device-id", "device-uri",
                                       "member-names"};

std::string Text(ipp_t* response, const char* name) {
  const char* value = ippGetString(ippFindAttribute(response, name, IPP_TAG_ZERO), 0, nullptr);
  return value != nullptr ? value : "";
}

// The scheduler's own view of the queue; null when it did not answer or knows no such queue.
IppMessage GetPrinterAttributes(http_t* http, const std::string& queue) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, CupsPrinterUri(queue).c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(std::size(kAttributes)), nullptr, kAttributes);
  IppMessage response(cupsDoRequest(http, request, "/"));  // takes the request; null when nothing answered
  if (cupsLastError() > IPP_STATUS_OK_CONFLICTING) return nullptr;
  return response;
}

CupsPrinterDescription Description(ipp_t* response) {
  return {Text(response, "printer-make-and-model"), Text(response, "printer-device-id"), Text(response, "device-uri")};
}

// The queue's printer, or a class's members; a member that cannot be asked about is described
// as knowing no language.
std::vector<CupsPrinterDescription> Printers(http_t* http, ipp_t* response) {
  ipp_attribute_t* members = ippFindAttribute(response, "member-names", IPP_TAG_NAME);
  if (members == nullptr) return {Description(response)};
  std::vector<CupsPrinterDescription> printers;
  for (int i = 0; i < ippGetCount(members); ++i) {
    const IppMessage member = GetPrinterAttributes(http, ippGetString(members, i, nullptr));
    printers.push_back(member != nullptr ? Description(member.get()) : CupsPrinterDescription{});
  }
  return printers;
}

const char* OrNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

CupsOptions OptionsOf(const cups_dest_t* dest) {
  CupsOptions options;
  for (int i = 0; dest != nullptr && i < dest->num_options; ++i) options.emplace_back(dest->options[i].name, dest->options[i].value);
  return options;
}

}  // namespace

std::optional<std::vector<std::string>> PrinterFormats(const std::string& deviceUri, std::chrono::milliseconds limit) {
  char scheme[32], user[256], host[256], resource[1024];
  int port = 0;
  if (httpSeparateURI(HTTP_URI_CODING_ALL, deviceUri.c_str(), scheme, sizeof scheme, user, sizeof user, host,
                      sizeof host, &port, resource, sizeof resource) < HTTP_URI_STATUS_OK) {
    return std::nullopt;
  }
  const std::string kind = scheme;
  if (kind != "ipp" && kind != "ipps") return std::nullopt;
  CupsScheduler printer;
  if (!printer.ConnectTo(host, port, kind == "ipps" ? HTTP_ENCRYPTION_ALWAYS : HTTP_ENCRYPTION_IF_REQUESTED, limit)) {
    return std::nullopt;
  }
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, deviceUri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "document-format-supported");
  const IppMessage response(cupsDoRequest(printer.Http(), request, resource));
  ipp_attribute_t* formats = ippFindAttribute(response.get(), "document-format-supported", IPP_TAG_MIMETYPE);
  if (formats == nullptr) return std::nullopt;
  std::vector<std::string> list;
  for (int i = 0; i < ippGetCount(formats); ++i) list.emplace_back(ippGetString(formats, i, nullptr));
  return list;
}

bool TakesPcl(const std::vector<std::string>& formats) {
  return std::any_of(formats.begin(), formats.end(),
                     [](const std::string& format) { return strcasecmp(format.c_str(), kPclFormat) == 0; });
}

std::optional<CupsOptions> DestinationOptions(CupsScheduler& scheduler, const std::string& queue, SchedulerError& error) {
  bool failed = false;
  CupsOptions options;
  {
    const CupsScheduler::WithoutDefaultServer onlyThisConnection;
    const Destinations destinations(scheduler.Http(), queue.c_str(), nullptr);
    const cups_dest_t* dest = destinations.Find(queue.c_str(), nullptr);
    // libcups, finding no queue, looks for the printer elsewhere and leaves its own last error:
    // whether the scheduler answered is the connection's to say.
    const bool answered = dest != nullptr || (!scheduler.TimedOut() && httpError(scheduler.Http()) == 0);
    failed = destinations.Failed() || !answered;
    options = OptionsOf(dest);  // none: the queue has gone since, and its job is told so
  }
  if (failed) {
    error = scheduler.Error();  // names the scheduler the thread has again
    return std::nullopt;
  }
  return options;
}

std::string CupsPrinterUri(const std::string& queue) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                   queue.c_str());
  return uri;
}

std::optional<CupsQueue> FindCupsQueue(CupsScheduler& scheduler, const std::string& queue,
                                       const std::string& instance, SchedulerError& error) {
  http_t* http = scheduler.Http();
  // A named queue is asked about first: the scheduler's own words when it has no such queue.
  IppMessage response;
  if (!queue.empty() && (response = GetPrinterAttributes(http, queue)) == nullptr) {
    error = scheduler.Error();
    return std::nullopt;
  }
  CupsQueue found;
  if (!queue.empty() && instance.empty()) {
    // The queue itself: its name is all there is to find, and its options wait for its job.
    found.name = queue;
    found.optionsKnown = false;
  } else {
    const Destinations destinations(http, OrNull(queue), OrNull(instance));
    if (destinations.Failed()) {
      error = scheduler.Error();
      return std::nullopt;
    }
    const cups_dest_t* dest = destinations.Find(OrNull(queue), OrNull(instance));
    if (dest == nullptr && queue.empty()) {
      error = {SchedulerError::Kind::Answered, "No default destination."};
      return std::nullopt;
    }
    if (dest == nullptr) {
      error = {SchedulerError::Kind::Answered, "no such instance"};  // as lp says of an instance lpoptions does not define
      return std::nullopt;
    }
    found.name = dest->name;
    found.options = OptionsOf(dest);
    if (queue.empty() && (response = GetPrinterAttributes(http, found.name)) == nullptr) {
      error = scheduler.Error();
      return std::nullopt;
    }
  }
  found.acceptingJobs = ippGetBoolean(ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN), 0);
  found.paused = ippGetInteger(ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM), 0) == IPP_PSTATE_STOPPED;
  found.stateMessage = Text(response.get(), "printer-state-message");
  found.printers = Printers(http, response.get());
  return found;
}

}  // namespace envelope::platform
