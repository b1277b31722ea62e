// A run of envelopes to one printer, the same in every program: the printer LPT1 names, chosen
// at the start and checked before the first envelope (nothing of it is opened before its first
// byte); each envelope printed as a job of its own; the waits between envelopes, where a
// printer that keeps the run's envelopes writes them out; the close; and what the printer has
// to say at the end of the run (jobs waiting on a paused queue, what may print wrong).
#pragma once

#include <memory>
#include <string>

#include "job/address_lines.hpp"
#include "job/envelope_settings.hpp"
#include "job/print_job.hpp"
#include "platform/printer/printer_port.hpp"
#include "platform/printer/printer_port_factory.hpp"
#include "platform/printer/printer_wait_watch.hpp"
#include "services/line_printer.hpp"

namespace envelope {

class EnvelopeRun {
 public:
  // The printer `lpt1` names (getenv("LPT1"), null when unset). `watch`, when given, is what
  // the port watches while the printer takes no byte.
  explicit EnvelopeRun(const char* lpt1, platform::PrinterWaitWatch* watch = nullptr);
  // A run into a port of the caller's (the previews' capture of the job's bytes).
  explicit EnvelopeRun(platform::PrinterPort& port);
  EnvelopeRun(const EnvelopeRun&) = delete;
  EnvelopeRun& operator=(const EnvelopeRun&) = delete;

  // Throws Failure when the printer can never print: an LPT1 value that names none, a printer
  // whose module is missing.
  void Check() const;
  // One envelope and its job boundary (a CUPS job, a PDF's pages written out). Throws Failure.
  void Print(const EnvelopeSettings& settings, const AddressLines& lines);
  // The same for an envelope of envelope-merge (lines in their symbol sets, a sender).
  void Print(const EnvelopeSettings& settings, const MergedEnvelope& envelope);
  // While nothing is printed (waiting for a key, the end of the run). Throws Failure.
  void Idle();
  // Closes the printer, sending nothing; the next envelope opens it again.
  void Close();

  // After Print failed: the printer is a print queue that takes no more jobs for now; the same
  // envelope goes through once it has room.
  bool QueueFull() const { return port_.QueueFull(); }
  // The key the last envelope's job carries (a print queue's), empty for most printers.
  std::string JobKey() const { return port_.JobKey(); }
  // The run is over: the jobs of the run the printer gave up on or lost, found once (about 2 s
  // at most); SayEndOfRun then tells of each.
  std::vector<platform::LostJob> LostJobs() { return port_.LostJobs(); }
  // The printer's end-of-run lines on standard error, each after the program's name; nothing
  // when it has nothing to say.
  void SayEndOfRun() const;
  // Those lines as text, for a program that names the envelopes in them its own way.
  std::string EndOfRunReport() const;
  // Where the envelopes went, for the program's own lines: the printer's description, "the
  // printer" when it has none.
  std::string Destination() const;
  // The paper a pdf: or cups: printer is given (its media=), empty for the printer's own.
  const std::string& Paper() const { return paper_; }

 private:
  EnvelopeRun(platform::PrinterPortChoice choice, std::string paper);

  std::unique_ptr<platform::PrinterPort> owned_;
  platform::PrinterPort& port_;
  LinePrinter printer_;
  std::string paper_;
};

}  // namespace envelope
