#include "platform/printer/printer_ports.hpp"

#include <string>
#include <vector>

#include "platform/printer/device_port.hpp"
#include "platform/printer/file_port.hpp"
#include "platform/printer/printer_target.hpp"
#include "platform/printer/socket_port.hpp"
#include "platform/printer/spooling_ports.hpp"
#include "platform/printer/unavailable_port.hpp"

namespace envelope::platform {
namespace {

// The usual first printer when LPT1 names none: the parallel port's, else the first USB one.
const std::vector<std::string> kDefaultDevices = {"/dev/lp0", "/dev/usb/lp0"};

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
  return std::make_unique<UnavailablePort>(lpt1Value != nullptr ? lpt1Value : "",
                                           std::string("not ") + target.expectedForm);
}

}  // namespace envelope::platform
