#include "services/line_printer.hpp"

#include <array>
#include <string>
#include <utility>

#include "services/failure.hpp"
#include "services/numeric_print_form.hpp"

namespace envelope {
namespace {

using platform::PortStatus;

constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kFirstPrintable = 32;

struct KindOfStatus {
  PortStatus status;
  const char* kind;
};

// Every failing port status and the failure kind it is reported as.
constexpr std::array<KindOfStatus, 6> kKinds = {{
    {PortStatus::Unavailable, failure_kind::kDeviceUnavailable},
    {PortStatus::Timeout, failure_kind::kDeviceTimeout},
    {PortStatus::OutOfPaper, failure_kind::kOutOfPaper},
    {PortStatus::Fault, failure_kind::kDeviceFault},
    {PortStatus::PermissionDenied, failure_kind::kPermissionDenied},
    {PortStatus::IoError, failure_kind::kDeviceIoError},
}};

const char* KindOf(PortStatus status) {
  for (const auto& entry : kKinds) {
    if (entry.status == status) return entry.kind;
  }
  return failure_kind::kDeviceIoError;
}

// "printer socket://host:9100: Device timeout: no byte accepted for 60 s".
[[noreturn]] void ThrowFailure(const platform::PrinterPort& port, const char* kind) {
  const std::string where = port.Describe();
  const std::string reason = port.Reason();
  std::string detail = where.empty() ? "printer" : "printer " + where;
  detail += std::string(": ") + kind;
  if (!reason.empty()) detail += ": " + reason;
  throw Failure(kind, std::move(detail));
}

}  // namespace

void LinePrinter::ThrowUnlessOk(PortStatus status) const {
  if (status != PortStatus::Ok) ThrowFailure(port_, KindOf(status));
}

// The five steps of sending one byte, in their order. Inline in the callers (as its write),
// so that between two bytes' write calls there is no more than the bookkeeping.
[[gnu::always_inline]] inline void LinePrinter::SendByte(std::uint8_t byte) {
  if (!isOpen_) [[unlikely]] OpenPort();
  const bool printable = byte >= kFirstPrintable;
  if (printable) {
    ++column_;
  } else if (byte == kCarriageReturn) {
    column_ = 0;
  } else if (byte == kBackspace && column_ > 0) {
    --column_;
  }
  WriteToPort(byte);
  if (byte == kCarriageReturn) WriteToPort(kLineFeed);
  if (printable && column_ >= width_) LineEnd();
}

[[gnu::always_inline]] inline void LinePrinter::WriteToPort(std::uint8_t byte) {
  const PortStatus status = port_.SendByte(byte);
  if (status != PortStatus::Ok) [[unlikely]] ThrowUnlessOk(status);
}

void LinePrinter::OpenPort() {
  // Whatever keeps the device from opening, the printer is unavailable.
  if (port_.Open() != PortStatus::Ok) ThrowFailure(port_, failure_kind::kDeviceUnavailable);
  isOpen_ = true;
}

LinePrinter::LinePrinter(platform::PrinterPort& port) : port_(port) {}

LinePrinter::~LinePrinter() { PrinterClose(); }

void LinePrinter::PrinterWrite(std::string_view text) {
  FitItem(text.size());
  for (const char c : text) SendByte(static_cast<std::uint8_t>(c));
}

void LinePrinter::PrinterWriteLine(std::string_view text) {
  PrinterWrite(text);
  LineEnd();
}

void LinePrinter::PrinterWriteNumber(float value) { PrinterWrite(NumericPrintForm(value)); }

void LinePrinter::EndJob() {
  if (isOpen_) ThrowUnlessOk(port_.EndJob());
}

void LinePrinter::Idle() {
  if (isOpen_) ThrowUnlessOk(port_.Idle());
}

void LinePrinter::PrinterClose() {
  if (!isOpen_) return;
  port_.Close();
  isOpen_ = false;
}

void LinePrinter::FitItem(std::size_t length) {
  if (column_ > 0 && length > static_cast<std::size_t>(width_ - column_)) LineEnd();
}

void LinePrinter::LineEnd() { SendByte(kCarriageReturn); }


}  // namespace envelope
