// A CUPS print queue: `cups:[QUEUE[/INSTANCE]][?format=pcl|pdf|auto][&media=NAME]`. Each
// envelope becomes one job of its own, spooled at the job boundary; the queue is looked up and
// checked at the first byte of every envelope, so a queue that went away or stopped taking
// jobs since the last envelope fails there as unavailable; one that goes in the moment between
// that byte and the job boundary fails at the boundary, when its job cannot be created, as
// unavailable too. Every wait on the scheduler is bounded: kSchedulerTimeout for reaching it,
// for each request and for each part of the document it takes, the not-ready time for the
// whole document. The job's attributes and its document go in one request, so the job exists
// on the scheduler only once it is complete.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "pcl/page.hpp"
#include "platform/printer/cups/cups_jobs.hpp"
#include "platform/printer/cups/cups_queue.hpp"
#include "platform/printer/cups/cups_scheduler.hpp"
#include "platform/printer/cups/pdf_drawing.hpp"
#include "platform/printer/printer_port.hpp"
#include "platform/printer/printer_timeouts.hpp"
#include "platform/printer/printer_target.hpp"

namespace envelope::platform {

class CupsPort : public PrinterPort {
 public:
  // `drawing`: where the drawing of an envelope as PDF comes from, for a queue that takes PDF.
  CupsPort(PrinterTarget target, const PrinterPortTimeouts& timeouts, PdfDrawing::Loader drawing);

  // The first envelope begins: the scheduler reached, the destination found and taking jobs,
  // the format chosen; any of them failing is Unavailable.
  PortStatus Open() override;
  // Keeps the byte for the envelope's job; the first byte of a later envelope begins it as Open.
  PortStatus WriteByte(std::uint8_t byte) override;
  // Spools the envelope as one job. Refused by the scheduler, or the scheduler gone:
  // Unavailable. The submission failing on the way: IoError, and no job is left.
  PortStatus EndJob() override;
  // Drops an envelope that did not reach its job boundary; sends nothing.
  void Close() override;

  std::string Describe() const override;  // "cups:QUEUE", "cups: (default destination NAME)"
  std::string Reason() const override { return reason_; }
  // For each queue printed to, where its jobs went, and why they will not print by themselves
  // where they will not: "3 envelopes sent to office (jobs office-41 to office-43); the queue
  // is paused". Then what may print wrong on the envelopes sent as PDF.
  std::string EndOfRunReport() const override;
  // "RUNKEY-N" of the envelope being written, or of the last one.
  std::string JobKey() const override;
  // The whole document went to the scheduler and no answer came.
  bool LastJobUncertain() const override { return uncertain_; }
  // The scheduler refused the job for too many active jobs (its MaxJobs, per printer or user).
  bool QueueFull() const override { return queueFull_; }
  // Get-Jobs with which-jobs=all on the queue: a job whose name ends in the key.
  std::vector<JobFate> FatesOf(const std::vector<std::string>& jobKeys) override;
  // Asks the scheduler about every job of the run (about 2 s at most): one aborted, canceled
  // or gone is lost, and the report says which envelope it was and why.
  std::vector<LostJob> LostJobs() override;

  // Each job's name: "envelope N #KEY", KEY the run's own key and N ("3fa9c2e1-3"); no address
  // text ever.
  static std::string JobName(int envelope, const std::string& key) { return "envelope " + std::to_string(envelope) + " #" + key; }

 private:
  // The jobs of the run on one queue.
  struct QueueJobs {
    std::string queue;
    int count = 0;
    int firstJob = 0;
    int lastJob = 0;
    bool paused = false;  // a job went to the queue while it was stopped
    bool held = false;    // a job was held on arrival
  };

  PortStatus BeginEnvelope();
  PortStatus KeepOptions(std::optional<CupsOptions> options, const SchedulerError& error);
  PortStatus Spool(const std::string& document, const char* format);
  PortStatus FailOnTheWay(bool answered = false);
  PortStatus FailAnswered(const SchedulerError& error);
  std::string RefusePcl();
  PortStatus FailMidDocument();
  void Record(int jobId, bool held);
  PortStatus Fail(PortStatus status, std::string reason);

  PrinterTarget target_;
  PrinterPortTimeouts timeouts_;
  PdfDrawing::Loader drawingLoader_;
  std::optional<PdfDrawing> drawing_;  // from the first envelope sent as PDF on
  CupsScheduler scheduler_;
  std::optional<CupsQueue> queue_;  // the destination of the envelope being written
  pcl::Paper paper_ = pcl::Paper::Letter;  // what a PDF is drawn on, and the job's media
  bool sendPcl_ = true;
  bool pclChecked_ = false;  // the queue's printers were asked whether they take PCL
  bool inEnvelope_ = false;
  std::string envelope_;  // the envelope's bytes so far
  int envelopes_ = 0;     // begun in this run
  std::string reason_;
  std::vector<QueueJobs> jobs_;
  std::string runKey_;                 // this run's, in every job's name
  bool uncertain_ = false;             // the last envelope's outcome is not known
  bool queueFull_ = false;             // the last envelope was refused for too many jobs
  std::vector<SubmittedJob> submitted_;  // every job of the run
  std::optional<std::vector<GivenUpJob>> lost_;  // once asked for
};

}  // namespace envelope::platform
