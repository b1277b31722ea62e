// A printer port of the printer module, reached through its plain C seam. Made at start from
// the module's path; the module is loaded, and its port made, when the port is first opened
// (the first printed byte). A module that cannot be loaded makes the port unavailable, saying
// why.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/printer/printer_port.hpp"
#include "platform/printer/printer_timeouts.hpp"
#include "platform/printer/printer_target.hpp"
#include "platform/printer/spooling_module_interface.h"

namespace envelope::platform {

class ModulePort final : public PrinterPort {
 public:
  // `module`: the module's path, or nothing for the table linked into the program; `drawing`:
  // for a queue, the module that draws an envelope as PDF (envelope-spooling.so), loaded at
  // the first envelope the queue takes as PDF, or nothing for the one linked in.
  ModulePort(std::optional<std::filesystem::path> module, PrinterTarget target, const PrinterPortTimeouts& timeouts,
             std::optional<std::filesystem::path> drawing = std::nullopt);
  ~ModulePort() override;
  ModulePort(const ModulePort&) = delete;
  ModulePort& operator=(const ModulePort&) = delete;

  PortStatus Open() override;
  PortStatus WriteByte(std::uint8_t byte) override;
  PortStatus EndJob() override;
  PortStatus Idle() override;
  void Close() override;
  std::string Describe() const override;
  std::string Reason() const override;
  std::string EndOfRunReport() const override;
  std::string JobKey() const override;
  bool LastJobUncertain() const override;
  bool QueueFull() const override;
  std::vector<JobFate> FatesOf(const std::vector<std::string>& jobKeys) override;
  std::vector<LostJob> LostJobs() override;

 private:
  bool Ready();  // loads the module and makes its port, once
  static const envelope_drawing_module* LoadDrawing(void* self, char* reason, std::size_t size);

  std::optional<std::filesystem::path> module_;
  std::optional<std::filesystem::path> drawing_;
  PrinterTarget target_;
  PrinterPortTimeouts timeouts_;
  const envelope_spooling_module* table_ = nullptr;
  envelope_spooling_port* port_ = nullptr;
  bool tried_ = false;
  std::string reason_;  // why the module or its port is missing
};

// The program's own words for a target, before the module describes it: "pdf:PATH", "cups:QUEUE".
std::string DescribeSpoolingTarget(const PrinterTarget& target);

}  // namespace envelope::platform
