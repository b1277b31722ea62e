// A CUPS print queue: `cups:[QUEUE[/INSTANCE]][?format=pcl|pdf|auto][&media=NAME]`. Each
// envelope becomes one job of its own, spooled at the job boundary; the queue is looked up and
// checked at the first byte of every envelope, so a queue that went away or stopped taking
// jobs since the last envelope fails there as unavailable; one that goes in the moment between
// that byte and the job boundary fails at the boundary, when its job cannot be created, as
// unavailable too. Every wait on the scheduler is bounded (kSchedulerTimeout for reaching it
// and creating the job, the not-ready time for the document's transfer).
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "pcl/page.hpp"
#include "platform/printer/spooling/cups_queue.hpp"
#include "platform/printer/spooling/cups_scheduler.hpp"
#include "platform/printer/printer_port.hpp"
#include "platform/printer/printer_port_factory.hpp"
#include "platform/printer/printer_target.hpp"

namespace envelope::platform {

class CupsPort : public PrinterPort {
 public:
  CupsPort(PrinterTarget target, const PrinterPortTimeouts& timeouts);

  // The first envelope begins: the scheduler reached, the destination found and taking jobs,
  // the format chosen; any of them failing is Unavailable.
  PortStatus Open() override;
  // Keeps the byte for the envelope's job; the first byte of a later envelope begins it as Open.
  PortStatus WriteByte(std::uint8_t byte) override;
  // Spools the envelope as one job. Refused at creation: Unavailable. The document's transfer or
  // its submission failing: IoError, and the job is cancelled.
  PortStatus EndJob() override;
  // Drops an envelope that did not reach its job boundary; sends nothing.
  void Close() override;

  std::string Describe() const override;  // "cups:QUEUE", "cups: (default destination NAME)"
  std::string Reason() const override { return reason_; }

 private:
  PortStatus BeginEnvelope();
  PortStatus Spool(const std::string& document, const char* format);
  void Cancel(int jobId);
  PortStatus Fail(PortStatus status, std::string reason);

  PrinterTarget target_;
  PrinterPortTimeouts timeouts_;
  CupsScheduler scheduler_;
  std::optional<CupsQueue> queue_;  // the destination of the envelope being written
  pcl::Paper paper_ = pcl::Paper::Letter;  // what a PDF is drawn on, and the job's media
  bool sendPcl_ = true;
  bool inEnvelope_ = false;
  std::string envelope_;  // the envelope's bytes so far
  int envelopes_ = 0;     // begun in this run
  std::string reason_;
};

}  // namespace envelope::platform
