#include "platform/printer/cups/cups_port.hpp"

#include <algorithm>
#include <cstdio>
#include <random>
#include <iterator>
#include <memory>
#include <utility>

#include "platform/printer/cups/cups_languages.hpp"
#include "platform/printer/cups/ipp_message.hpp"
#include "platform/printer/cups/options_request.hpp"
#include "platform/printer/cups/pwg_media.hpp"
#include "platform/printer/cups/temporary_queue.hpp"

namespace envelope::platform {
namespace {

constexpr const char* kPdfFormat = "application/pdf";

// How long DNS-SD is given to find a driverless printer named as a queue.
constexpr std::chrono::milliseconds kPrinterBrowseTime{1000};

// How long the end of a run waits for the scheduler to say where the run's jobs are.
constexpr std::chrono::milliseconds kJobCheckTime{2000};

// A key of the run's own, in the name of each of its jobs: 32 random bits in hex.
std::string RunKey() {
  std::random_device random;
  char key[9];
  std::snprintf(key, sizeof key, "%08x", static_cast<unsigned>(random()));
  return key;
}

// How much of the document goes to the scheduler at a time, each part within the scheduler's time.
constexpr std::size_t kDocumentPart = 64 * 1024;

// The scheduler's refusals of what the job carries rather than of the job itself.
constexpr ipp_status_t kDocumentRefusals[] = {
    IPP_STATUS_ERROR_REQUEST_ENTITY, IPP_STATUS_ERROR_REQUEST_VALUE, IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED,
    IPP_STATUS_ERROR_DOCUMENT_FORMAT_ERROR, IPP_STATUS_ERROR_COMPRESSION_ERROR};

// The scheduler's refusal of a job for too many active jobs: server-error-too-many-jobs, or
// (CUPS 2.4) client-error-not-possible with its own message for it.
bool RefusesForTooManyJobs(ipp_status_t status, const std::string& message) {
  return status == IPP_STATUS_ERROR_TOO_MANY_JOBS ||
         (status == IPP_STATUS_ERROR_NOT_POSSIBLE && message.find("Too many active jobs") != std::string::npos);
}

// The answer was 426 Upgrade Required (libcups, reading it, may have set up TLS already).
bool WantsTls(http_t* http) {
  return httpGetStatus(http) == HTTP_STATUS_UPGRADE_REQUIRED || cupsLastError() == IPP_STATUS_ERROR_CUPS_UPGRADE_REQUIRED;
}

bool RefusesTheDocument(ipp_status_t status) {
  return std::find(std::begin(kDocumentRefusals), std::end(kDocumentRefusals), status) != std::end(kDocumentRefusals);
}

struct OptionsFree {
  int count = 0;
  cups_option_t* options = nullptr;
  ~OptionsFree() { cupsFreeOptions(count, options); }
};

}  // namespace

CupsPort::CupsPort(PrinterTarget target, const PrinterPortTimeouts& timeouts, PdfDrawing::Loader drawing)
    : target_(std::move(target)), timeouts_(timeouts), drawingLoader_(std::move(drawing)), runKey_(RunKey()) {}

PortStatus CupsPort::Open() {
  Close();
  if (target_.media) {
    const auto paper = pcl::PaperFromName(*target_.media);
    if (!paper) return Fail(PortStatus::Unavailable, "unknown media " + *target_.media);
    paper_ = *paper;
  }
  return BeginEnvelope();
}

PortStatus CupsPort::WriteByte(std::uint8_t byte) {
  if (!inEnvelope_) {
    if (const PortStatus status = BeginEnvelope(); status != PortStatus::Ok) return status;
  }
  envelope_.push_back(static_cast<char>(byte));
  return PortStatus::Ok;
}

PortStatus CupsPort::BeginEnvelope() {
  queue_.reset();
  queueFull_ = false;
  uncertain_ = false;
  if (!scheduler_.Connect(timeouts_.scheduler)) return Fail(PortStatus::Unavailable, scheduler_.Error().reason);
  SchedulerError error;
  queue_ = FindCupsQueue(scheduler_, target_.queue, target_.instance, error);
  if (!queue_ && !target_.queue.empty() && target_.instance.empty() && error.kind == SchedulerError::Kind::Answered) {
    // No such queue: a driverless printer of that name gets a temporary one.
    std::string why;
    if (const auto temporary = MakeTemporaryQueue(target_.queue, kPrinterBrowseTime, timeouts_.scheduler, why)) {
      queue_ = FindCupsQueue(scheduler_, *temporary, "", error);
    }
  }
  if (!queue_) return FailAnswered(error);
  if (!queue_->acceptingJobs) {
    return Fail(PortStatus::Unavailable,
                "not accepting jobs" + (queue_->stateMessage.empty() ? "" : ": " + queue_->stateMessage));
  }
  switch (target_.format) {
    case PrinterTarget::Format::Pcl:
      sendPcl_ = true;
      if (const std::string refusal = RefusePcl(); !refusal.empty()) return Fail(PortStatus::Unavailable, refusal);
      break;
    case PrinterTarget::Format::Pdf: sendPcl_ = false; break;
    case PrinterTarget::Format::Auto:
      sendPcl_ = !queue_->printers.empty() &&
                 std::all_of(queue_->printers.begin(), queue_->printers.end(),
                             [](const CupsPrinterDescription& p) { return SpeaksPcl(p.makeAndModel, p.deviceId); });
      break;
  }
  // A raw job's options are asked for as its envelope begins, a PDF job's while its envelope is
  // drawn (EndJob).
  if (sendPcl_ && !queue_->optionsKnown) {
    if (const PortStatus status = KeepOptions(DestinationOptions(scheduler_, queue_->name, error), error);
        status != PortStatus::Ok) {
      return status;
    }
  }
  ++envelopes_;
  envelope_.clear();
  inEnvelope_ = true;
  return PortStatus::Ok;
}

PortStatus CupsPort::EndJob() {
  if (!inEnvelope_) return PortStatus::Ok;
  inEnvelope_ = false;
  PortStatus status = PortStatus::Ok;
  if (sendPcl_) {
    status = Spool(envelope_, CUPS_FORMAT_RAW);  // the channel's bytes, untouched
  } else {
    if (!drawing_) drawing_.emplace(drawingLoader_, static_cast<int>(paper_));
    // The queue's options are asked for while the envelope is drawn: the scheduler's answer
    // comes in about the time the drawing takes.
    std::optional<OptionsRequest> options;
    if (!queue_->optionsKnown) {
      scheduler_.Extend(timeouts_.scheduler);
      options.emplace(scheduler_, queue_->name);
    }
    const std::optional<std::string> pdf = drawing_->Draw(envelope_, envelopes_);
    SchedulerError error;
    if (options) status = KeepOptions(options->Wait(error), error);
    if (status == PortStatus::Ok) {
      // An envelope without ink has no page, and a LaserJet would feed no paper for it: no job.
      if (!pdf) {
        status = Fail(PortStatus::IoError, drawing_->Reason());
      } else if (!pdf->empty()) {
        status = Spool(*pdf, kPdfFormat);
      }
    }
  }
  envelope_.clear();
  scheduler_.Disconnect();
  return status;
}

// The queue's options as the scheduler gave them, or its refusal (Unavailable, as when the
// queue is looked up).
PortStatus CupsPort::KeepOptions(std::optional<CupsOptions> options, const SchedulerError& error) {
  if (!options) return FailAnswered(error);
  queue_->options = std::move(*options);
  queue_->optionsKnown = true;
  return PortStatus::Ok;
}

// Print-Job: the job's attributes and its document in one request. The scheduler makes the job
// once the whole request is in, and drops a request that breaks off: the job exists on the
// scheduler only once it is complete, or not at all, whatever ends the program on the way.
// A scheduler that wants the connection encrypted (426) gets the request again over TLS.
PortStatus CupsPort::Spool(const std::string& document, const char* format) {
  const std::string key = JobKey();
  const std::string title = JobName(envelopes_, key);  // never any address text
  OptionsFree options;
  for (const auto& [name, value] : queue_->options) {
    options.count = cupsAddOption(name.c_str(), value.c_str(), options.count, &options.options);
  }
  if (target_.media) options.count = cupsAddOption("media", PwgMediaName(paper_), options.count, &options.options);
  uncertain_ = false;
  queueFull_ = false;
  for (bool again = true;;) {
    const IppMessage request(ippNewRequest(IPP_OP_PRINT_JOB));
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, CupsPrinterUri(queue_->name).c_str());
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, format);
    cupsEncodeOptions2(request.get(), options.count, options.options, IPP_TAG_OPERATION);
    cupsEncodeOptions2(request.get(), options.count, options.options, IPP_TAG_JOB);

    http_t* http = scheduler_.Http();
    scheduler_.Extend(timeouts_.scheduler);
    const http_status_t sent = cupsSendRequest(http, request.get(), "/", ippLength(request.get()) + document.size());
    if (sent != HTTP_STATUS_CONTINUE) return FailOnTheWay();
    // The scheduler's time runs from the request's start and again from each part it has taken,
    // and the whole document has the not-ready time: a scheduler that stops taking it, or takes
    // it ever so slowly, fails it then.
    const auto wholeDocument = std::chrono::steady_clock::now() + timeouts_.notReady;
    for (std::size_t at = 0; at < document.size(); at += kDocumentPart) {
      const std::size_t length = std::min(kDocumentPart, document.size() - at);
      if (cupsWriteRequestData(http, document.data() + at, length) != HTTP_STATUS_CONTINUE) return FailMidDocument();
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(wholeDocument - std::chrono::steady_clock::now());
      scheduler_.Extend(std::max(std::chrono::milliseconds(0), std::min(timeouts_.scheduler, left)));
    }
    scheduler_.Extend(timeouts_.scheduler);  // for its answer
    const IppMessage response(cupsGetResponse(http, "/"));
    if (response == nullptr && WantsTls(http) && again) {
      again = false;
      if (scheduler_.UpgradeToTls()) continue;
    }
    if (response == nullptr) {
      // The whole document went out: the scheduler may have made the job and not said so.
      if (!scheduler_.TimedOut() && httpGetStatus(http) >= HTTP_STATUS_BAD_REQUEST) return FailOnTheWay();
      uncertain_ = true;
      return FailOnTheWay();
    }
    if (cupsLastError() > IPP_STATUS_OK_CONFLICTING) return FailOnTheWay(true);
    const int jobId = ippGetInteger(ippFindAttribute(response.get(), "job-id", IPP_TAG_INTEGER), 0);
    const int state = ippGetInteger(ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM), 0);
    Record(jobId, state == IPP_JSTATE_HELD);
    submitted_.push_back({envelopes_, queue_->name, jobId, key, title, queue_->paused, std::chrono::steady_clock::now()});
    return PortStatus::Ok;
  }
}

// The request did not come back accepted (`answered`: the scheduler's answer says why). The scheduler refused the job (Unavailable) or its
// document (IoError), went away (Unavailable), or stopped answering or lost the connection on
// the way (IoError). In no case did it make a job of it, unless LastJobUncertain says it may have.
PortStatus CupsPort::FailOnTheWay(bool answered) {
  using Kind = SchedulerError::Kind;
  const SchedulerError error = answered ? SchedulerError{Kind::Answered, cupsLastErrorString()} : scheduler_.Error();
  queueFull_ = answered && RefusesForTooManyJobs(cupsLastError(), error.reason);
  if (error.kind == Kind::Password) return FailAnswered(error);
  const bool documentRefused = error.kind == Kind::Answered && RefusesTheDocument(cupsLastError());
  const bool unavailable = error.kind == Kind::Unreachable || (error.kind == Kind::Answered && !documentRefused);
  return Fail(unavailable ? PortStatus::Unavailable : PortStatus::IoError, error.reason);
}

// A refusal of the scheduler, in its words, except a password it wants: the program asks for
// none, and says how to print without one.
PortStatus CupsPort::FailAnswered(const SchedulerError& error) {
  if (error.kind != SchedulerError::Kind::Password) return Fail(PortStatus::Unavailable, error.reason);
  const std::string queue = queue_ ? queue_->name : target_.queue.empty() ? "QUEUE" : target_.queue;
  return Fail(PortStatus::Unavailable,
              "the queue wants a password, and this program asks for none: print where the scheduler knows you "
              "without one (its local socket, or localhost with its local certificate), name a user it lets print "
              "with CUPS_USER=NAME, or set the queue up without a password (lpadmin -p " +
                  queue + " -o printer-op-policy=default)");
}

// A scheduler that refuses a request part way (one too large) answers before it hangs up: that
// answer, if it came, is the reason.
PortStatus CupsPort::FailMidDocument() {
  http_t* http = scheduler_.Http();
  if (!scheduler_.TimedOut()) ippDelete(cupsGetResponse(http, "/"));
  const http_status_t answer = httpGetStatus(http);
  if (answer >= HTTP_STATUS_BAD_REQUEST) return Fail(PortStatus::IoError, httpStatus(answer));
  return FailOnTheWay();
}

// PCL asked for a queue whose printer says what it takes (a driverless printer answers for
// itself): refused when it lists no PCL, before any job, which the scheduler would accept and
// then fail to print. Asked once per run; "" when it takes PCL or does not say.
std::string CupsPort::RefusePcl() {
  if (pclChecked_) return {};
  for (const CupsPrinterDescription& printer : queue_->printers) {
    const auto formats = PrinterFormats(printer.deviceUri, timeouts_.scheduler);
    if (!formats || TakesPcl(*formats)) continue;
    std::string list;
    for (const std::string& format : *formats) list += (list.empty() ? "" : ", ") + format;
    return "format=pcl: the printer of " + queue_->name + " takes no PCL (it takes " + list +
           "); leave the format to the program or ask for format=pdf";
  }
  pclChecked_ = true;
  return {};
}

std::string CupsPort::JobKey() const {
  return envelopes_ == 0 ? std::string() : runKey_ + "-" + std::to_string(envelopes_);
}

std::vector<LostJob> CupsPort::LostJobs() {
  inEnvelope_ = false;
  if (!lost_) lost_ = FindLostJobs(scheduler_, submitted_, kJobCheckTime);
  std::vector<LostJob> lost;
  for (const GivenUpJob& job : *lost_) lost.push_back({job.key, "job " + job.job + " " + job.fate});
  return lost;
}

std::vector<JobFate> CupsPort::FatesOf(const std::vector<std::string>& jobKeys) {
  std::vector<JobFate> fates(jobKeys.size(), JobFate::Unknown);
  if (jobKeys.empty() || !scheduler_.Connect(timeouts_.scheduler)) return fates;
  SchedulerError error;
  if (const auto queue = FindCupsQueue(scheduler_, target_.queue, target_.instance, error)) {
    fates = QueueJobFates(scheduler_, queue->name, jobKeys);
  }
  scheduler_.Disconnect();
  return fates;
}

void CupsPort::Record(int jobId, bool held) {
  auto queue = std::find_if(jobs_.begin(), jobs_.end(), [&](const QueueJobs& q) { return q.queue == queue_->name; });
  if (queue == jobs_.end()) {
    queue = jobs_.insert(jobs_.end(), QueueJobs{queue_->name});
    queue->firstJob = jobId;
  }
  ++queue->count;
  queue->lastJob = jobId;
  queue->paused = queue->paused || queue_->paused;
  queue->held = queue->held || held;
}

std::string CupsPort::EndOfRunReport() const {
  std::string report;
  for (const QueueJobs& q : jobs_) {
    const std::string first = q.queue + "-" + std::to_string(q.firstJob);
    const std::string jobs = q.count == 1 ? "job " + first : "jobs " + first + " to " + q.queue + "-" + std::to_string(q.lastJob);
    report += std::to_string(q.count) + (q.count == 1 ? " envelope" : " envelopes") + " sent to " +
              q.queue + " (" + jobs + ")" + (q.held ? "; held" : q.paused ? "; the queue is paused" : "") + "\n";
  }
  // The jobs the scheduler gave up on, then what may print wrong on the envelopes sent as PDF.
  for (const GivenUpJob& job : lost_.value_or(std::vector<GivenUpJob>{})) {
    report += "envelope " + std::to_string(job.envelope) + " (job " + job.job + ") " + job.fate + "\n";
  }
  return report + (drawing_ ? drawing_->Warnings() : "");
}

void CupsPort::Close() {
  inEnvelope_ = false;
  envelope_.clear();
  scheduler_.Disconnect();
}

std::string CupsPort::Describe() const {
  if (!target_.queue.empty()) {
    return "cups:" + target_.queue + (target_.instance.empty() ? "" : "/" + target_.instance);
  }
  return queue_ ? "cups: (default destination " + queue_->name + ")" : "cups: (default destination)";
}

PortStatus CupsPort::Fail(PortStatus status, std::string reason) {
  reason_ = std::move(reason);
  scheduler_.Disconnect();
  return status;
}

}  // namespace envelope::platform
