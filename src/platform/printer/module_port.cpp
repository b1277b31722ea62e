#include "platform/printer/module_port.hpp"

#include <algorithm>
#include <utility>

#include "platform/printer/spooling_module_loader.hpp"

namespace envelope::platform {
namespace {

// A status number from the module; one the program does not know is an I/O error.
PortStatus StatusOf(int number) {
  if (number < 0 || number > static_cast<int>(PortStatus::IoError)) return PortStatus::IoError;
  return static_cast<PortStatus>(number);
}

// A text the module copies out: asked for once, and again when it was longer than the buffer.
template <typename Call>
std::string TextOf(Call call) {
  std::string text(256, '\0');
  std::size_t length = call(text.data(), text.size());
  if (length >= text.size()) {
    text.assign(length + 1, '\0');
    length = call(text.data(), text.size());
    if (length >= text.size()) length = text.size() - 1;
  }
  text.resize(length);
  return text;
}

int FormatNumber(PrinterTarget::Format format) {
  switch (format) {
    case PrinterTarget::Format::Pcl: return ENVELOPE_SPOOLING_PCL;
    case PrinterTarget::Format::Pdf: return ENVELOPE_SPOOLING_PDF_FORMAT;
    case PrinterTarget::Format::Auto: break;
  }
  return ENVELOPE_SPOOLING_AUTO;
}

}  // namespace

std::string DescribeSpoolingTarget(const PrinterTarget& target) {
  if (target.kind == PrinterTarget::Kind::Pdf) return "pdf:" + target.path;
  if (target.kind == PrinterTarget::Kind::Ipp) return target.path;
  return "cups:" + target.queue + (target.instance.empty() ? "" : "/" + target.instance);
}

ModulePort::ModulePort(std::optional<std::filesystem::path> module, PrinterTarget target,
                       const PrinterPortTimeouts& timeouts, std::optional<std::filesystem::path> drawing)
    : module_(std::move(module)), drawing_(std::move(drawing)), target_(std::move(target)), timeouts_(timeouts) {}

const envelope_drawing_module* ModulePort::LoadDrawing(void* self, char* reason, std::size_t size) {
  const auto* port = static_cast<const ModulePort*>(self);
  std::string why;
  const envelope_drawing_module* table = port->drawing_ ? LoadDrawingModule(*port->drawing_, why) : LinkedDrawingModule();
  if (table == nullptr && why.empty()) why = std::string(kSpoolingModule) + " is not linked in";
  if (size > 0) {
    const std::size_t n = std::min(why.size(), size - 1);
    why.copy(reason, n);
    reason[n] = '\0';
  }
  return table;
}

ModulePort::~ModulePort() {
  if (port_ != nullptr) table_->destroy(port_);
}

bool ModulePort::Ready() {
  if (port_ != nullptr) return true;
  if (tried_) return false;
  tried_ = true;
  table_ = module_ ? LoadSpoolingModule(*module_, reason_, SpoolingModuleSymbol(target_.kind))
                    : LinkedSpoolingModule(target_.kind);
  if (table_ == nullptr) {
    if (reason_.empty()) reason_ = std::string(SpoolingModuleFile(target_.kind)) + " is not linked in";
    return false;
  }
  envelope_spooling_target target{};
  target.kind = target_.kind == PrinterTarget::Kind::Pdf   ? ENVELOPE_SPOOLING_PDF
                : target_.kind == PrinterTarget::Kind::Ipp ? ENVELOPE_SPOOLING_IPP
                                                           : ENVELOPE_SPOOLING_CUPS;
  target.path = target_.path.c_str();
  target.media = target_.media ? target_.media->c_str() : nullptr;
  target.queue = target_.queue.c_str();
  target.instance = target_.instance.c_str();
  target.format = FormatNumber(target_.format);
  target.not_ready_ms = timeouts_.notReady.count();
  target.connect_ms = timeouts_.connect.count();
  target.close_drain_ms = timeouts_.closeDrain.count();
  target.scheduler_ms = timeouts_.scheduler.count();
  target.drawing = &ModulePort::LoadDrawing;
  target.drawing_context = this;
  port_ = table_->create(&target);
  if (port_ == nullptr) reason_ = "the printer module could not make its port";
  return port_ != nullptr;
}

PortStatus ModulePort::Open() {
  if (!Ready()) return PortStatus::Unavailable;
  return StatusOf(table_->open(port_));
}

PortStatus ModulePort::WriteByte(std::uint8_t byte) {
  if (port_ == nullptr) return PortStatus::IoError;
  return StatusOf(table_->write_byte(port_, byte));
}

PortStatus ModulePort::EndJob() { return port_ == nullptr ? PortStatus::Ok : StatusOf(table_->end_job(port_)); }

PortStatus ModulePort::Idle() { return port_ == nullptr ? PortStatus::Ok : StatusOf(table_->idle(port_)); }

void ModulePort::Close() {
  if (port_ != nullptr) table_->close(port_);
}

std::string ModulePort::Describe() const {
  if (port_ == nullptr) return DescribeSpoolingTarget(target_);
  return TextOf([this](char* buffer, std::size_t size) { return table_->describe(port_, buffer, size); });
}

std::string ModulePort::Reason() const {
  if (port_ == nullptr) return reason_;
  return TextOf([this](char* buffer, std::size_t size) { return table_->reason(port_, buffer, size); });
}

std::string ModulePort::EndOfRunReport() const {
  if (port_ == nullptr) return {};
  return TextOf([this](char* buffer, std::size_t size) { return table_->end_of_run_report(port_, buffer, size); });
}

std::string ModulePort::JobKey() const {
  if (port_ == nullptr) return {};
  return TextOf([this](char* buffer, std::size_t size) { return table_->job_key(port_, buffer, size); });
}

bool ModulePort::LastJobUncertain() const { return port_ != nullptr && table_->last_job_uncertain(port_) == 1; }

bool ModulePort::QueueFull() const { return port_ != nullptr && table_->queue_full(port_) == 1; }

std::vector<JobFate> ModulePort::FatesOf(const std::vector<std::string>& jobKeys) {
  std::vector<JobFate> fates(jobKeys.size(), JobFate::Unknown);
  if (jobKeys.empty() || !Ready()) return fates;
  std::vector<const char*> keys;
  for (const std::string& key : jobKeys) keys.push_back(key.c_str());
  std::vector<int> numbers(jobKeys.size(), static_cast<int>(JobFate::Unknown));
  table_->fates_of(port_, keys.data(), keys.size(), numbers.data());
  for (std::size_t i = 0; i < fates.size(); ++i) {
    if (numbers[i] == static_cast<int>(JobFate::Kept) || numbers[i] == static_cast<int>(JobFate::Gone)) {
      fates[i] = static_cast<JobFate>(numbers[i]);
    }
  }
  return fates;
}

std::vector<LostJob> ModulePort::LostJobs() {
  if (port_ == nullptr) return {};
  const std::string lines = TextOf([this](char* buffer, std::size_t size) { return table_->lost_jobs(port_, buffer, size); });
  std::vector<LostJob> lost;
  std::string_view rest = lines;
  while (!rest.empty()) {
    const std::string_view line = rest.substr(0, rest.find('\n'));
    rest.remove_prefix(std::min(rest.size(), line.size() + 1));
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    lost.push_back({std::string(line.substr(0, tab)), std::string(line.substr(tab + 1))});
  }
  return lost;
}

}  // namespace envelope::platform
