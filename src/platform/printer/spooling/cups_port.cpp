#include "platform/printer/spooling/cups_port.hpp"

#include <algorithm>
#include <utility>

#include "drawing/page_render.hpp"
#include "drawing/printed_pages.hpp"
#include "platform/printer/spooling/cups_languages.hpp"

namespace envelope::platform {
namespace {

constexpr const char* kPdfFormat = "application/pdf";

// The standard (PWG) media name a job carries for each paper a media option may name.
struct PwgMedia {
  pcl::Paper paper;
  const char* name;
};
constexpr PwgMedia kPwgMedia[] = {
    {pcl::Paper::Letter, "na_letter_8.5x11in"},      {pcl::Paper::A4, "iso_a4_210x297mm"},
    {pcl::Paper::Com10, "na_number-10_4.125x9.5in"}, {pcl::Paper::Monarch, "na_monarch_3.875x7.5in"},
    {pcl::Paper::DL, "iso_dl_110x220mm"},            {pcl::Paper::C5, "iso_c5_162x229mm"},
};

const char* PwgMediaName(pcl::Paper paper) {
  for (const auto& media : kPwgMedia) {
    if (media.paper == paper) return media.name;
  }
  return nullptr;
}

struct OptionsFree {
  int count = 0;
  cups_option_t* options = nullptr;
  ~OptionsFree() { cupsFreeOptions(count, options); }
};

}  // namespace

CupsPort::CupsPort(PrinterTarget target, const PrinterPortTimeouts& timeouts)
    : target_(std::move(target)), timeouts_(timeouts) {}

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
  if (!scheduler_.Connect(timeouts_.scheduler)) {
    return Fail(PortStatus::Unavailable, "scheduler " + CupsScheduler::Name() + " not reachable: " + scheduler_.Error());
  }
  std::string reason;
  queue_ = FindCupsQueue(scheduler_, target_.queue, target_.instance, reason);
  if (!queue_) return Fail(PortStatus::Unavailable, reason);
  if (!queue_->acceptingJobs) {
    return Fail(PortStatus::Unavailable,
                "not accepting jobs" + (queue_->stateMessage.empty() ? "" : ": " + queue_->stateMessage));
  }
  switch (target_.format) {
    case PrinterTarget::Format::Pcl: sendPcl_ = true; break;
    case PrinterTarget::Format::Pdf: sendPcl_ = false; break;
    case PrinterTarget::Format::Auto:
      sendPcl_ = !queue_->printers.empty() &&
                 std::all_of(queue_->printers.begin(), queue_->printers.end(),
                             [](const CupsPrinterDescription& p) { return SpeaksPcl(p.makeAndModel, p.deviceId); });
      break;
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
  } else if (const auto pages = drawing::PrintedPages(envelope_, paper_); !pages.empty()) {
    // An envelope without ink has no page, and a LaserJet would feed no paper for it: no job.
    for (pcl::LayoutWarning w : pcl::FindLayoutWarnings(pages)) {
      w.envelope = envelopes_;  // each envelope is read on its own
      warnings_.push_back(w);
    }
    const std::string pdf = drawing::RenderPdf(pages);
    status = pdf.empty() ? Fail(PortStatus::IoError, "the envelope could not be drawn as PDF") : Spool(pdf, kPdfFormat);
  }
  envelope_.clear();
  scheduler_.Disconnect();
  return status;
}

// Create-Job, then the one document streamed and finished: the job exists on the scheduler only
// once it is complete, or not at all.
PortStatus CupsPort::Spool(const std::string& document, const char* format) {
  const std::string title = "envelope " + std::to_string(envelopes_);  // never any address text
  OptionsFree options;
  for (const auto& [name, value] : queue_->options) {
    options.count = cupsAddOption(name.c_str(), value.c_str(), options.count, &options.options);
  }
  if (target_.media) options.count = cupsAddOption("media", PwgMediaName(paper_), options.count, &options.options);
  http_t* http = scheduler_.Http();
  const char* queue = queue_->name.c_str();
  scheduler_.Extend(timeouts_.scheduler);
  const int jobId = cupsCreateJob(http, queue, title.c_str(), options.count, options.options);
  if (jobId == 0) return Fail(PortStatus::Unavailable, scheduler_.Error());

  scheduler_.Extend(timeouts_.notReady);
  if (cupsStartDocument(http, queue, jobId, title.c_str(), format, 1) == HTTP_STATUS_CONTINUE) {
    const bool written = cupsWriteRequestData(http, document.data(), document.size()) == HTTP_STATUS_CONTINUE;
    // Finishing reads the scheduler's answer, which says why when the transfer failed.
    const bool finished = cupsFinishDocument(http, queue) <= IPP_STATUS_OK_CONFLICTING;
    if (written && finished) return PortStatus::Ok;
  }
  const PortStatus status = Fail(PortStatus::IoError, scheduler_.Error());
  Cancel(jobId);
  return status;
}

// A job whose document did not arrive whole is never printed: cancelled over a connection of
// its own, as the one the transfer failed on may be broken.
void CupsPort::Cancel(int jobId) {
  if (!scheduler_.Connect(timeouts_.scheduler)) return;
  cupsCancelJob2(scheduler_.Http(), queue_->name.c_str(), jobId, 0);
  scheduler_.Disconnect();
}

void CupsPort::Close() {
  inEnvelope_ = false;
  envelope_.clear();
  scheduler_.Disconnect();
}

std::string CupsPort::EndOfRunReport() const { return pcl::LayoutWarningLines(warnings_, "envelope"); }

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
