#include "job/envelope_run.hpp"

#include <utility>

#include "job/print_job.hpp"
#include "platform/printer/printer_target.hpp"
#include "services/diagnostics.hpp"

namespace envelope {
namespace {

std::string PaperOf(const char* lpt1) {
  const platform::PrinterTarget target = platform::ParsePrinterTarget(lpt1);
  const bool spooled = target.kind == platform::PrinterTarget::Kind::Pdf ||
                       target.kind == platform::PrinterTarget::Kind::Cups;
  return spooled && target.media ? *target.media : std::string();
}

}  // namespace

EnvelopeRun::EnvelopeRun(const char* lpt1, platform::PrinterWaitWatch* watch)
    : EnvelopeRun(platform::ChoosePrinterPort(lpt1, {}, watch), PaperOf(lpt1)) {}

EnvelopeRun::EnvelopeRun(platform::PrinterPortChoice choice, std::string paper)
    : owned_(std::move(choice.port)), port_(*owned_), printer_(port_, choice.usable), paper_(std::move(paper)) {}

EnvelopeRun::EnvelopeRun(platform::PrinterPort& port) : port_(port), printer_(port_) {}

void EnvelopeRun::Check() const { printer_.CheckSetting(); }

void EnvelopeRun::Print(const EnvelopeSettings& settings, const AddressLines& lines) {
  PrintEnvelope(printer_, settings, lines);
  printer_.EndJob();
}

void EnvelopeRun::Print(const EnvelopeSettings& settings, const MergedEnvelope& envelope) {
  PrintEnvelope(printer_, settings, envelope);
  printer_.EndJob();
}

void EnvelopeRun::Idle() { printer_.Idle(); }

void EnvelopeRun::Close() { printer_.PrinterClose(); }

void EnvelopeRun::SayEndOfRun() const { SayLines(EndOfRunReport()); }

std::string EnvelopeRun::EndOfRunReport() const { return printer_.EndOfRunReport(); }

std::string EnvelopeRun::Destination() const {
  const std::string described = port_.Describe();
  return described.empty() ? "the printer" : described;
}

}  // namespace envelope
