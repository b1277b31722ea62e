#include "platform/printer/printer_ports.hpp"

#include <string>
#include <utility>
#include <vector>

#include "platform/printer/device_port.hpp"
#include "platform/printer/file_port.hpp"
#include "platform/printer/printer_target.hpp"
#include "platform/printer/socket_port.hpp"
#include "platform/printer/spooling_ports.hpp"

namespace envelope::platform {
namespace {

// The usual first printer when LPT1 names none: the parallel port's, else the first USB one.
const std::vector<std::string> kDefaultDevices = {"/dev/lp0", "/dev/usb/lp0"};

// An LPT1 value that names no printer at all: never opens.
class UnusablePort final : public PrinterPort {
 public:
  UnusablePort(std::string value, std::string expectedForm)
      : value_(std::move(value)), reason_("not " + std::move(expectedForm)) {}
  PortStatus Open() override { return PortStatus::Unavailable; }
  PortStatus WriteByte(std::uint8_t) override { return PortStatus::Unavailable; }
  void Close() override {}
  std::string Describe() const override { return value_; }
  std::string Reason() const override { return reason_; }

 private:
  std::string value_;
  std::string reason_;
};

}  // namespace

std::unique_ptr<PrinterPort> MakePrinterPort(const char* lpt1Value, const PrinterPortTimeouts& timeouts) {
  const PrinterTarget target = ParsePrinterTarget(lpt1Value);
  switch (target.kind) {
    case PrinterTarget::Kind::DefaultDevice:
      return std::make_unique<DevicePort>(kDefaultDevices, timeouts.notReady);
    case PrinterTarget::Kind::Device:
      return std::make_unique<DevicePort>(std::vector<std::string>{target.path}, timeouts.notReady);
    case PrinterTarget::Kind::Socket:
      return std::make_unique<SocketPort>(target.host, target.port, timeouts);
    case PrinterTarget::Kind::File:
      return std::make_unique<FilePort>(target.path, timeouts.notReady);
    case PrinterTarget::Kind::Pdf:
    case PrinterTarget::Kind::Cups:
      return MakeSpoolingPort(target, timeouts);
    case PrinterTarget::Kind::Invalid:
      break;
  }
  return std::make_unique<UnusablePort>(lpt1Value != nullptr ? lpt1Value : "", target.expectedForm);
}

}  // namespace envelope::platform
