#include "services/line_printer.hpp"

#include <array>
#include <string>
#include <utility>

#include "platform/signals/signal_events.hpp"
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
  FailureKind kind;
};

// Every failing port status and the failure kind it is reported as.
constexpr std::array<KindOfStatus, 6> kKinds = {{
    {PortStatus::Unavailable, FailureKind::DeviceUnavailable},
    {PortStatus::Timeout, FailureKind::DeviceTimeout},
    {PortStatus::OutOfPaper, FailureKind::OutOfPaper},
    {PortStatus::Fault, FailureKind::DeviceFault},
    {PortStatus::PermissionDenied, FailureKind::PermissionDenied},
    {PortStatus::IoError, FailureKind::DeviceIoError},
}};

FailureKind KindOf(PortStatus status) {
  for (const auto& entry : kKinds) {
    if (entry.status == status) return entry.kind;
  }
  return FailureKind::DeviceIoError;
}

// "printer socket://host:9100: Device timeout: no byte accepted for 60 s".
[[noreturn]] void ThrowFailure(const platform::PrinterPort& port, FailureKind kind) {
  const std::string where = port.Describe();
  const std::string reason = port.Reason();
  std::string detail = where.empty() ? "printer" : "printer " + where;
  detail += std::string(": ") + KindText(kind);
  if (!reason.empty()) detail += ": " + reason;
  throw Failure(kind, std::move(detail));
}

// The terminal's resize and continue events, handled while the printer is busy; a pending
// Ctrl-Break stays for the keyboard.
class RepaintWatch final : public platform::PrinterWaitWatch {
 public:
  int Descriptor() const override { return platform::SignalEventFd(); }
  void Handle() override { platform::RepaintIfRequested(); }
  bool TakeEvents() override { return platform::TakeRepaintEventsInWait(); }
};

}  // namespace

platform::PrinterWaitWatch& LinePrinter::RepaintWhileWaiting() {
  static RepaintWatch watch;
  return watch;
}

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
  if (printable && column_ >= kWidth) LineEnd();
}

// A resize between two bytes is repainted before the next one goes out; then the byte's one
// route to the printer: the port's write (a descriptor port's called by name, see
// descriptorPort_).
[[gnu::always_inline]] inline void LinePrinter::WriteToPort(std::uint8_t byte) {
  if (platform::RepaintRequested()) [[unlikely]] platform::RepaintIfRequested();
  const PortStatus status = descriptorPort_ != nullptr ? descriptorPort_->WriteByte(byte) : port_.WriteByte(byte);
  if (status != PortStatus::Ok) [[unlikely]] ThrowUnlessOk(status);
}

void LinePrinter::OpenPort() {
  // Whatever keeps the device from opening, the printer is unavailable.
  if (port_.Open() != PortStatus::Ok) ThrowFailure(port_, FailureKind::DeviceUnavailable);
  isOpen_ = true;
}

LinePrinter::LinePrinter(platform::PrinterPort& port) : LinePrinter(port, true) {}

LinePrinter::LinePrinter(platform::PrinterPort& port, bool usable)
    : port_(port), descriptorPort_(dynamic_cast<platform::DescriptorPort*>(&port)), usable_(usable) {}

void LinePrinter::CheckSetting() const {
  if (!usable_) ThrowFailure(port_, FailureKind::DeviceUnavailable);
}

LinePrinter::~LinePrinter() { PrinterClose(); }

void LinePrinter::PrinterWrite(std::string_view text) {
  FitItem(text.size());
  for (const char c : text) SendByte(static_cast<std::uint8_t>(c));
}

void LinePrinter::PrinterWriteLine(std::string_view text) {
  PrinterWrite(text);
  LineEnd();
}

void LinePrinter::PrinterWriteCommand(std::string_view command) {
  for (const char c : command) {
    if (!isOpen_) OpenPort();
    WriteToPort(static_cast<std::uint8_t>(c));
  }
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
  if (column_ > 0 && length > static_cast<std::size_t>(kWidth - column_)) LineEnd();
}

void LinePrinter::LineEnd() { SendByte(kCarriageReturn); }

}  // namespace envelope
