#include "platform/printer/ipp/ipp_port.hpp"

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>

#include "drawing/page_render.hpp"
#include "drawing/printed_pages.hpp"
#include "platform/printer/cups/ipp_message.hpp"
#include "platform/printer/ipp/pwg_raster.hpp"

namespace envelope::platform {
namespace {

using Clock = std::chrono::steady_clock;

// How often a job is asked after: soon at first (a small job ends within milliseconds), then
// less often, as lp's own backend does.
constexpr std::chrono::milliseconds kFirstLook{5};
constexpr std::chrono::milliseconds kLongestLook{250};

// A printer's answers that mean it wants a user name and password.
constexpr ipp_status_t kPasswordWanted[] = {IPP_STATUS_ERROR_NOT_AUTHENTICATED, IPP_STATUS_ERROR_NOT_AUTHORIZED,
                                            IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED};
// Its answers that refuse the document rather than the job.
constexpr ipp_status_t kDocumentRefused[] = {IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED,
                                             IPP_STATUS_ERROR_DOCUMENT_FORMAT_ERROR,
                                             IPP_STATUS_ERROR_DOCUMENT_UNPRINTABLE};

template <std::size_t N>
bool OneOf(ipp_status_t status, const ipp_status_t (&list)[N]) {
  return std::find(std::begin(list), std::end(list), status) != std::end(list);
}

// A DNS-SD service name as a host: "Desk%20Printer._ipp._tcp.local".
bool IsServiceName(const std::string& host) { return host.find("._tcp") != std::string::npos; }

std::string Text(ipp_t* response, const char* name) {
  const char* value = ippGetString(ippFindAttribute(response, name, IPP_TAG_ZERO), 0, nullptr);
  return value != nullptr ? value : "";
}

std::vector<std::string> Keywords(ipp_t* response, const char* name) {
  std::vector<std::string> values;
  ipp_attribute_t* attribute = ippFindAttribute(response, name, IPP_TAG_ZERO);
  for (int i = 0; i < ippGetCount(attribute); ++i) {
    const char* value = ippGetString(attribute, i, nullptr);
    if (value != nullptr && std::string_view(value) != "none") values.emplace_back(value);
  }
  return values;
}

const char* PaperName(pcl::Paper paper) { return pcl::SizeOf(paper).name; }

// libcups asks on the way whether to go on resolving a DNS-SD name: until the deadline.
int BeforeDeadline(void* deadline, unsigned, cups_dest_t*) {
  return Clock::now() < *static_cast<const Clock::time_point*>(deadline) ? 1 : 0;
}

}  // namespace

IppPort::IppPort(std::string uri, std::optional<std::string> media, const PrinterPortTimeouts& timeouts)
    : given_(std::move(uri)), media_(std::move(media)), timeouts_(timeouts) {
  char scheme[32], user[256], host[256], resource[1024];
  if (httpSeparateURI(HTTP_URI_CODING_ALL, given_.c_str(), scheme, sizeof scheme, user, sizeof user, host, sizeof host,
                      &givenPort_, resource, sizeof resource) >= HTTP_URI_STATUS_OK) {
    tls_ = std::string_view(scheme) == "ipps";
    givenHost_ = host;
    // A printer's usual path where none is given; a DNS-SD name brings its own.
    givenResource_ = std::string_view(resource) == "/" && !IsServiceName(givenHost_) ? "/ipp/print" : resource;
  }
}

PortStatus IppPort::Open() {
  Close();
  if (givenHost_.empty()) return Fail(PortStatus::Unavailable, "not a printer URI: " + given_);
  if (media_) {
    paper_ = pcl::PaperFromName(*media_);
    if (!paper_) return Fail(PortStatus::Unavailable, "unknown media " + *media_);
  }
  return BeginEnvelope();
}

PortStatus IppPort::WriteByte(std::uint8_t byte) {
  if (!inEnvelope_) {
    if (const PortStatus status = BeginEnvelope(); status != PortStatus::Ok) return status;
  }
  envelope_.push_back(static_cast<char>(byte));
  return PortStatus::Ok;
}

bool IppPort::Resolve() {
  if (!uri_.empty()) return true;
  std::string host = givenHost_;
  int port = givenPort_;
  std::string resource = givenResource_;
  if (IsServiceName(host)) {
    // libcups finds the service and its address; the printer's URI comes back as the device's.
    cups_dest_t dest{};
    std::string name = host.substr(0, host.find("._"));
    dest.name = name.data();
    const std::string service = given_.substr(0, given_.find('/', given_.find("//") + 2)) + "/";
    dest.num_options = cupsAddOption("device-uri", service.c_str(), 0, &dest.options);
    const int msec = static_cast<int>(timeouts_.connect.count());
    Clock::time_point deadline = Clock::now() + timeouts_.connect;
    char path[1024] = "";
    http_t* http = cupsConnectDest(&dest, CUPS_DEST_FLAGS_DEVICE, msec, nullptr, path, sizeof path, BeforeDeadline, &deadline);
    const char* resolved = cupsGetOption("device-uri", dest.num_options, dest.options);
    const std::string found = resolved != nullptr && service != resolved ? resolved : "";
    if (http != nullptr) httpClose(http);
    cupsFreeOptions(dest.num_options, dest.options);
    if (found.empty()) {
      reason_ = "no printer " + name + " found by DNS-SD";
      return false;
    }
    char scheme[32], user[256], foundHost[256], foundResource[1024];
    if (httpSeparateURI(HTTP_URI_CODING_ALL, found.c_str(), scheme, sizeof scheme, user, sizeof user, foundHost,
                        sizeof foundHost, &port, foundResource, sizeof foundResource) < HTTP_URI_STATUS_OK) {
      reason_ = "DNS-SD gave the printer an address this program cannot use: " + found;
      return false;
    }
    host = foundHost;
    resource = foundResource;
  }
  host_ = host;
  port_ = port;
  resource_ = resource;
  const bool bracketed = host.find(':') != std::string::npos;
  uri_ = std::string(tls_ ? "ipps://" : "ipp://") + (bracketed ? "[" + host + "]" : host) + ":" +
         std::to_string(port) + resource;
  return true;
}

PortStatus IppPort::BeginEnvelope() {
  if (!Resolve()) return Fail(PortStatus::Unavailable, reason_);
  if (!printer_.ConnectToPrinter(host_, port_, tls_, timeouts_.connect)) {
    return Fail(PortStatus::Unavailable, printer_.Error().reason);
  }
  printer_.Extend(timeouts_.scheduler);
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri_.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(kIppPrinterAttributes.size()), nullptr, kIppPrinterAttributes.data());
  const IppMessage response(cupsDoRequest(printer_.Http(), request, resource_.c_str()));
  if (response == nullptr || cupsLastError() > IPP_STATUS_OK_CONFLICTING) return Refused("the printer's description");
  attributes_ = ReadPrinterAttributes(response.get());
  const std::string state = PrinterStateText(attributes_.stateMessage, attributes_.stateReasons);
  if (!attributes_.acceptingJobs) {
    return Fail(PortStatus::Unavailable, "not accepting jobs" + (state.empty() ? "" : ": " + state));
  }
  format_ = ChooseDocumentFormat(attributes_.formats);
  if (!format_) {
    std::string listed;
    for (const std::string& f : attributes_.formats) listed += (listed.empty() ? "" : ", ") + f;
    return Fail(PortStatus::Unavailable, "the printer takes none of PDF, PWG raster and PCL (it takes " + listed + ")");
  }
  if (format_->document == IppDocument::PwgRaster &&
      (ChooseRasterResolution(attributes_.rasterResolutions) == 0 || ChooseRasterType(attributes_.rasterTypes).empty())) {
    return Fail(PortStatus::Unavailable, "the printer lists no PWG raster resolution and colour space this program draws");
  }
  if (paper_ && !MatchMedia(*paper_, attributes_.media)) {
    return Fail(PortStatus::Unavailable, std::string("the printer has no ") + PaperName(*paper_) + " paper (" +
                                             PwgMediaName(*paper_) + " is not in its media-supported)");
  }
  ++envelopes_;
  envelope_.clear();
  inEnvelope_ = true;
  return PortStatus::Ok;
}

PortStatus IppPort::EndJob() {
  if (!inEnvelope_) return PortStatus::Ok;
  inEnvelope_ = false;
  const std::vector<pcl::Page> pages = drawing::PrintedPages(envelope_, paper_.value_or(pcl::Paper::Letter));
  // An envelope without ink has no page, and a LaserJet would feed no paper for it: no job.
  if (pages.empty()) return PortStatus::Ok;
  // The paper asked for is the one of media=NAME, checked at the envelope's start; without
  // it, the page's own where the printer has it, else the printer's default paper.
  const pcl::Paper paper = paper_.value_or(pages.front().paper);
  const std::optional<std::string> media = MatchMedia(paper, attributes_.media);
  // What may print wrong where the program draws the envelope; PCL prints as it is.
  if (format_->document != IppDocument::Pcl) {
    for (const pcl::Page& page : pages) warnings_.Add(page, envelopes_);  // each envelope is read on its own
  }
  std::string document;
  switch (format_->document) {
    case IppDocument::Pdf: document = drawing::RenderPdf(pages); break;
    case IppDocument::PwgRaster:
      document = RenderPwgRaster(pages, media.value_or(PwgMediaName(paper)), ChooseRasterResolution(attributes_.rasterResolutions),
                                 ChooseRasterType(attributes_.rasterTypes));
      break;
    case IppDocument::Pcl: document = envelope_; break;
  }
  envelope_.clear();
  if (document.empty()) return Fail(PortStatus::IoError, "the envelope could not be drawn for the printer");
  return Send(document, media);
}

// Print-Job: the job's attributes and its document in one request.
PortStatus IppPort::Send(const std::string& document, const std::optional<std::string>& media) {
  const std::string title = "envelope " + std::to_string(envelopes_);  // never any address text
  const IppMessage request(ippNewRequest(IPP_OP_PRINT_JOB));
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri_.c_str());
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, format_->mimeType.c_str());
  if (media) ippAddString(request.get(), IPP_TAG_JOB, IPP_TAG_KEYWORD, "media", nullptr, media->c_str());
  http_t* http = printer_.Http();
  printer_.Extend(timeouts_.scheduler);
  if (cupsSendRequest(http, request.get(), resource_.c_str(), ippLength(request.get()) + document.size()) !=
      HTTP_STATUS_CONTINUE) {
    return Refused("the job");
  }
  printer_.Extend(timeouts_.notReady);  // the whole document in the not-ready time
  if (cupsWriteRequestData(http, document.data(), document.size()) != HTTP_STATUS_CONTINUE) return Refused("the job");
  printer_.Extend(timeouts_.scheduler);
  const IppMessage response(cupsGetResponse(http, resource_.c_str()));
  if (response == nullptr || cupsLastError() > IPP_STATUS_OK_CONFLICTING) return Refused("the job");
  const int jobId = ippGetInteger(ippFindAttribute(response.get(), "job-id", IPP_TAG_INTEGER), 0);
  if (firstJob_ == 0) firstJob_ = jobId;
  lastJob_ = jobId;
  const PortStatus followed = Follow(jobId);
  printer_.Disconnect();
  return followed;
}

// Asks after the job until the printer has ended it, within the not-ready time.
PortStatus IppPort::Follow(int jobId) {
  static const char* const kJobAttributes[] = {"job-state", "job-state-reasons", "job-state-message"};
  const auto deadline = Clock::now() + timeouts_.notReady;
  std::chrono::milliseconds look = kFirstLook;
  for (;;) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri_.c_str());
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(kJobAttributes)), nullptr, kJobAttributes);
    printer_.Extend(timeouts_.scheduler);
    const IppMessage response(cupsDoRequest(printer_.Http(), request, resource_.c_str()));
    if (response == nullptr || cupsLastError() > IPP_STATUS_OK_CONFLICTING) return Refused("the job's state");
    const int state = ippGetInteger(ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM), 0);
    if (state == IPP_JSTATE_COMPLETED) {
      ++printed_;
      return PortStatus::Ok;
    }
    if (state == IPP_JSTATE_ABORTED || state == IPP_JSTATE_CANCELED) {
      std::vector<std::string> reasons = Keywords(response.get(), "job-state-reasons");
      const std::string job = PrinterStateText(Text(response.get(), "job-state-message"), reasons);
      // The printer's own state says what went wrong with it.
      ipp_t* ask = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
      ippAddString(ask, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri_.c_str());
      static const char* const kState[] = {"printer-state-message", "printer-state-reasons"};
      ippAddStrings(ask, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, kState);
      const IppMessage printer(cupsDoRequest(printer_.Http(), ask, resource_.c_str()));
      std::vector<std::string> printerReasons = Keywords(printer.get(), "printer-state-reasons");
      const std::string said = PrinterStateText(Text(printer.get(), "printer-state-message"), printerReasons);
      reasons.insert(reasons.end(), printerReasons.begin(), printerReasons.end());
      return Fail(StatusOfReasons(reasons), "job " + std::to_string(jobId) +
                                                (state == IPP_JSTATE_ABORTED ? " aborted" : " canceled") +
                                                " by the printer" + (job.empty() ? "" : ": " + job) +
                                                (said.empty() ? "" : "; printer: " + said));
    }
    if (Clock::now() + look > deadline) {
      const std::string job = PrinterStateText(Text(response.get(), "job-state-message"),
                                               Keywords(response.get(), "job-state-reasons"));
      return Fail(PortStatus::Timeout, "job " + std::to_string(jobId) + " not done in " +
                                           std::to_string(timeouts_.notReady.count() / 1000) + " s" +
                                           (job.empty() ? "" : ": " + job));
    }
    std::this_thread::sleep_for(look);
    look = std::min(look * 2, kLongestLook);
  }
}

// The printer did not take a request: it wants a password, refuses the document, or said no;
// or nothing answered.
PortStatus IppPort::Refused(const char* what) {
  const ipp_status_t status = cupsLastError();
  if (OneOf(status, kPasswordWanted) || httpGetStatus(printer_.Http()) == HTTP_STATUS_UNAUTHORIZED) {
    return Fail(PortStatus::PermissionDenied, "the printer wants a user name and password, which this program does not give");
  }
  if (OneOf(status, kDocumentRefused)) {
    return Fail(PortStatus::Unavailable, "the printer refuses the format " + (format_ ? format_->mimeType : std::string()) +
                                             ": " + cupsLastErrorString());
  }
  const SchedulerError error = printer_.Error();
  if (error.kind == SchedulerError::Kind::Answered) {
    const std::string state = PrinterStateText(attributes_.stateMessage, attributes_.stateReasons);
    return Fail(PortStatus::Unavailable, std::string("the printer refused ") + what + ": " + error.reason +
                                             (state.empty() ? "" : "; printer: " + state));
  }
  return Fail(error.kind == SchedulerError::Kind::Unreachable ? PortStatus::Unavailable : PortStatus::IoError, error.reason);
}

std::string IppPort::EndOfRunReport() const {
  std::string report;
  if (printed_ > 0) {
    const std::string jobs = firstJob_ == lastJob_ ? "job " + std::to_string(firstJob_)
                                                   : "jobs " + std::to_string(firstJob_) + " to " + std::to_string(lastJob_);
    report = std::to_string(printed_) + (printed_ == 1 ? " envelope" : " envelopes") + " printed by " + given_ +
             " (" + jobs + ")\n";
  }
  return report + warnings_.Lines("");
}

void IppPort::Close() {
  inEnvelope_ = false;
  envelope_.clear();
  printer_.Disconnect();
}

PortStatus IppPort::Fail(PortStatus status, std::string reason) {
  reason_ = std::move(reason);
  printer_.Disconnect();
  return status;
}

}  // namespace envelope::platform
