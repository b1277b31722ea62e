#include "platform/printer/printers_here.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "platform/printer/printer_port_factory.hpp"
#include "platform/printer/spooling_module_interface.h"
#include "platform/printer/spooling_module_loader.hpp"
#include "platform/program_module.hpp"

namespace envelope::platform {
namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;

// "lp" and digits: lp0, lp12.
bool IsPrinterDeviceName(std::string_view name) {
  return name.size() > 2 && name.substr(0, 2) == "lp" &&
         std::all_of(name.begin() + 2, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void Found(void* lines, const char* lpt1, const char* what) {
  try {
    static_cast<Lines*>(lines)->emplace_back(lpt1, what);
  } catch (...) {  // nothing of C++ crosses back into the module
  }
}

// The scheduler's queues and the network's printers, from the module that talks to them.
Lines ModulePrinters() {
  Lines lines;
  std::string reason;
  const auto module = FindProgramModule(kCupsModule, reason);
  const envelope_printers_module* table =
      module ? LoadModuleTable<envelope_printers_module>(*module, ENVELOPE_PRINTERS_SYMBOL, ENVELOPE_SPOOLING_VERSION,
                                                         "printer module", reason)
             : nullptr;
  if (table == nullptr) {
    lines.emplace_back("cups:, ipp:", "not listed: " + reason);
    return lines;
  }
  table->list(kPrinterBrowseMilliseconds, kSchedulerTimeout.count(), &Found, &lines);
  return lines;
}

}  // namespace

Lines PrinterDeviceFiles(const std::vector<std::filesystem::path>& deviceFolders,
                         const std::vector<std::string>& unsetDevices) {
  Lines lines;
  std::vector<std::string> paths;
  for (const auto& folder : deviceFolders) {
    std::error_code error;
    std::vector<std::string> here;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      if (IsPrinterDeviceName(entry.path().filename().string()) && entry.is_character_file(error)) {
        here.push_back(entry.path().string());
      }
    }
    // By number: lp2 before lp10.
    std::sort(here.begin(), here.end(), [](const std::string& a, const std::string& b) {
      return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    paths.insert(paths.end(), here.begin(), here.end());
  }
  const auto unset = std::find_if(unsetDevices.begin(), unsetDevices.end(), [&paths](const std::string& device) {
    return std::find(paths.begin(), paths.end(), device) != paths.end();
  });
  for (const std::string& path : paths) {
    std::string what = "printer device file";
    if (::access(path.c_str(), W_OK) != 0) what += ", not writable by you (group lp: sudo adduser $USER lp)";
    if (unset != unsetDevices.end() && *unset == path) what += ", used when LPT1 is unset";
    lines.emplace_back(path, what);
  }
  return lines;
}

std::string PrintersHere(const std::vector<std::filesystem::path>& deviceFolders) {
  Lines lines = ModulePrinters();
  for (auto& line : PrinterDeviceFiles(deviceFolders, DefaultPrinterDevices())) lines.push_back(std::move(line));
  if (lines.empty()) return "no printer found; see README\n";
  std::size_t width = 0;
  for (const auto& line : lines) width = std::max(width, line.first.size());
  std::string text;
  for (const auto& [value, what] : lines) text += value + std::string(width - value.size() + 2, ' ') + what + "\n";
  return text;
}

}  // namespace envelope::platform
