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
  target.kind = target_.kind == PrinterTarget::Kind::Pdf ? ENVELOPE_SPOOLING_PDF : ENVELOPE_SPOOLING_CUPS;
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

void ModulePort::FinishRun() {
  if (port_ != nullptr) table_->finish_run(port_);
}

std::vector<int> ModulePort::LostEnvelopes() const {
  if (port_ == nullptr) return {};
  std::vector<int> lost(table_->lost_envelopes(port_, nullptr, 0));
  lost.resize(std::min(lost.size(), table_->lost_envelopes(port_, lost.data(), lost.size())));
  return lost;
}

std::string ModulePort::UncertainKey() const {
  if (port_ == nullptr) return {};
  return TextOf([this](char* buffer, std::size_t size) { return table_->uncertain_key(port_, buffer, size); });
}

std::optional<bool> ModulePort::HasJob(const std::string& key) {
  if (!Ready()) return std::nullopt;
  const int has = table_->has_job(port_, key.c_str());
  if (has < 0) return std::nullopt;
  return has == 1;
}

}  // namespace envelope::platform
