// A driverless printer reached with IPP itself, no print queue between:
// `ipp://HOST[:PORT][/PATH][?media=NAME]`, `ipps://...` over TLS. HOST may be the printer's
// DNS-SD service name ("Desk%20Printer._ipp._tcp.local"), which libcups resolves once a run.
// Each envelope is a job of its own. At the first byte of every envelope the printer is asked
// what it takes and whether it takes jobs; at the job boundary the envelope goes as a PDF (the
// pdf: printer's drawing), as PWG raster where the printer takes no PDF, or as its PCL where
// the printer takes neither but lists PCL, on the paper of media=NAME by the printer's own name
// for it (without media=, letter where the printer has it, else its default paper); then the job is followed until the printer has completed, aborted
// or canceled it. Every wait is bounded: the connect time for reaching the printer, the
// scheduler time for each request, the not-ready time for the job to end. A failure says what
// the printer says: its state message and reasons, the job's.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pcl/layout_warnings.hpp"
#include "pcl/page.hpp"
#include "platform/printer/printer_port.hpp"
#include "platform/printer/printer_port_factory.hpp"
#include "platform/printer/cups/cups_scheduler.hpp"
#include "platform/printer/cups/ipp_printer.hpp"

namespace envelope::platform {

class IppPort : public PrinterPort {
 public:
  // `uri`: "ipp://HOST:PORT/PATH" or "ipps://...", without the query; `media`: NAME, when given.
  IppPort(std::string uri, std::optional<std::string> media, const PrinterPortTimeouts& timeouts);

  // The first envelope begins: the printer reached, taking jobs, and taking a format the
  // program makes; any of them failing is Unavailable.
  PortStatus Open() override;
  PortStatus WriteByte(std::uint8_t byte) override;
  // Prints the envelope as one job and waits for its end. Refused: Unavailable (a password
  // wanted: PermissionDenied); aborted or canceled by the printer: what its state says
  // (OutOfPaper, Fault) or IoError; not ended in the not-ready time: Timeout.
  PortStatus EndJob() override;
  void Close() override;

  std::string Describe() const override { return given_; }
  std::string Reason() const override { return reason_; }
  // "2 envelopes printed by ipp://host:631/ipp/print (jobs 4 to 5)", then what may print wrong.
  std::string EndOfRunReport() const override;

 private:
  PortStatus BeginEnvelope();
  bool Resolve();  // a DNS-SD host to the printer's address, once
  PortStatus Send(const std::string& document, const std::optional<std::string>& media);
  PortStatus Follow(int jobId);
  PortStatus Refused(const char* what);
  PortStatus Fail(PortStatus status, std::string reason);

  std::string given_;  // the URI as LPT1 gives it
  std::optional<std::string> media_;
  PrinterPortTimeouts timeouts_;
  bool tls_ = false;
  std::string givenHost_;  // decoded: a DNS-SD service name has its blanks back
  int givenPort_ = 0;
  std::string givenResource_;
  CupsScheduler printer_;  // the connection, bounded as the scheduler's is
  std::string uri_;        // the printer's own, resolved
  std::string host_;
  int port_ = 0;
  std::string resource_;  // the printer's path on its host: "/ipp/print"
  IppPrinterAttributes attributes_;
  std::optional<IppDocumentFormat> format_;
  std::optional<pcl::Paper> paper_;  // media=NAME
  bool inEnvelope_ = false;
  std::string envelope_;
  int envelopes_ = 0;
  int firstJob_ = 0;
  int lastJob_ = 0;
  int printed_ = 0;
  std::string reason_;
  pcl::LayoutWarningTally warnings_;
};

}  // namespace envelope::platform
