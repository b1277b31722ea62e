#include "platform/printer/printer_port_factory.hpp"

#include <string>
#include <vector>

#include "platform/printer/device_port.hpp"
#include "platform/printer/file_port.hpp"
#include "platform/printer/module_port.hpp"
#include "platform/printer/printer_target.hpp"
#include "platform/printer/socket_port.hpp"
#include "platform/printer/spooling_module_loader.hpp"
#include "platform/printer/unavailable_port.hpp"
#include "platform/program_module.hpp"

namespace envelope::platform {
namespace {

PrinterPortChoice Unusable(std::string describe, std::string reason) {
  return {std::make_unique<UnavailablePort>(std::move(describe), std::move(reason)), false};
}

// A printer of a module: the module must be there now, and for a queue the drawing of PDF
// too (its queue may take PDF); each is loaded at the first byte that needs it.
PrinterPortChoice SpoolingPort(const PrinterTarget& target, const PrinterPortTimeouts& timeouts) {
  std::optional<std::filesystem::path> module;
  std::optional<std::filesystem::path> drawing;
  std::string reason;
  if (LinkedSpoolingModule(target.kind) == nullptr) {
    module = FindProgramModule(SpoolingModuleFile(target.kind), reason);
    if (!module) return Unusable(DescribeSpoolingTarget(target), reason);
  }
  if (target.kind == PrinterTarget::Kind::Cups && LinkedDrawingModule() == nullptr) {
    drawing = FindProgramModule(kSpoolingModule, reason);
    if (!drawing) return Unusable(DescribeSpoolingTarget(target), reason);
  }
  return {std::make_unique<ModulePort>(std::move(module), target, timeouts, std::move(drawing)), true};
}

}  // namespace

const std::vector<std::string>& DefaultPrinterDevices() {
  static const std::vector<std::string> devices = {"/dev/lp0", "/dev/usb/lp0"};
  return devices;
}

PrinterPortChoice ChoosePrinterPort(const char* lpt1Value, const PrinterPortTimeouts& timeouts,
                                    PrinterWaitWatch* watch) {
  const PrinterTarget target = ParsePrinterTarget(lpt1Value);
  switch (target.kind) {
    case PrinterTarget::Kind::DefaultDevice:
      return {std::make_unique<DevicePort>(DefaultPrinterDevices(), timeouts.notReady, watch)};
    case PrinterTarget::Kind::Device:
      return {std::make_unique<DevicePort>(std::vector<std::string>{target.path}, timeouts.notReady, watch)};
    case PrinterTarget::Kind::Socket:
      return {std::make_unique<SocketPort>(target.host, target.port, timeouts, watch)};
    case PrinterTarget::Kind::File:
      return {std::make_unique<FilePort>(target.path, timeouts.notReady, watch)};
    case PrinterTarget::Kind::Pdf:
    case PrinterTarget::Kind::Cups:
    case PrinterTarget::Kind::Ipp:
      return SpoolingPort(target, timeouts);
    case PrinterTarget::Kind::Invalid:
      break;
  }
  return Unusable(lpt1Value != nullptr ? lpt1Value : "", target.problem);
}

std::unique_ptr<PrinterPort> MakePrinterPort(const char* lpt1Value, const PrinterPortTimeouts& timeouts,
                                             PrinterWaitWatch* watch) {
  return ChoosePrinterPort(lpt1Value, timeouts, watch).port;
}

}  // namespace envelope::platform
