// The one entry of envelope-spooling.so: the ports that spool, behind the plain C table of the
// seam. Every call catches at this edge; nothing of C++ leaves the module.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "platform/printer/printer_timeouts.hpp"
#include "platform/printer/printer_target.hpp"
#include "platform/printer/spooling/cups_port.hpp"
#include "platform/printer/spooling/pdf_port.hpp"
#include "platform/printer/spooling_module_interface.h"

struct envelope_spooling_port {
  std::unique_ptr<envelope::platform::PrinterPort> port;
  std::string failure;  // why a call failed at this edge, when it did
};

namespace {

using envelope::platform::PortStatus;
using envelope::platform::PrinterTarget;

constexpr int Number(PortStatus status) { return static_cast<int>(status); }

std::string Text(const char* text) { return text != nullptr ? text : ""; }

PrinterTarget TargetOf(const envelope_spooling_target& in) {
  PrinterTarget target;
  target.kind = in.kind == ENVELOPE_SPOOLING_PDF ? PrinterTarget::Kind::Pdf : PrinterTarget::Kind::Cups;
  target.path = Text(in.path);
  if (in.media != nullptr) target.media = std::string(in.media);
  target.queue = Text(in.queue);
  target.instance = Text(in.instance);
  target.format = in.format == ENVELOPE_SPOOLING_PCL          ? PrinterTarget::Format::Pcl
                  : in.format == ENVELOPE_SPOOLING_PDF_FORMAT ? PrinterTarget::Format::Pdf
                                                              : PrinterTarget::Format::Auto;
  return target;
}

envelope::platform::PrinterPortTimeouts TimeoutsOf(const envelope_spooling_target& in) {
  using std::chrono::milliseconds;
  return {milliseconds(in.not_ready_ms), milliseconds(in.connect_ms), milliseconds(in.close_drain_ms),
          milliseconds(in.scheduler_ms)};
}

// Runs a port call; an exception stops here as an I/O error (out of memory included).
template <typename Call>
int Guarded(envelope_spooling_port* port, Call call) {
  try {
    return Number(call(*port->port));
  } catch (const std::exception& e) {
    port->failure = e.what();
  } catch (...) {
    port->failure = "unexpected failure in the printer module";
  }
  return Number(PortStatus::IoError);
}

std::size_t CopyOut(const std::string& text, char* buffer, std::size_t size) {
  if (size > 0) {
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
  }
  return text.size();
}

template <typename Get>
std::size_t GuardedText(const envelope_spooling_port* port, char* buffer, std::size_t size, Get get) {
  try {
    return CopyOut(get(*port), buffer, size);
  } catch (...) {
    return CopyOut({}, buffer, size);
  }
}

envelope_spooling_port* Create(const envelope_spooling_target* target) {
  try {
    auto made = std::make_unique<envelope_spooling_port>();
    const PrinterTarget t = TargetOf(*target);
    if (t.kind == PrinterTarget::Kind::Pdf) {
      made->port = std::make_unique<envelope::platform::PdfPort>(t.path, t.media);
    } else {
      made->port = std::make_unique<envelope::platform::CupsPort>(t, TimeoutsOf(*target));
    }
    return made.release();
  } catch (...) {
    return nullptr;
  }
}

int Open(envelope_spooling_port* p) {
  p->failure.clear();
  return Guarded(p, [](auto& port) { return port.Open(); });
}
int WriteByte(envelope_spooling_port* p, std::uint8_t byte) {
  return Guarded(p, [byte](auto& port) { return port.WriteByte(byte); });
}
int EndJob(envelope_spooling_port* p) {
  return Guarded(p, [](auto& port) { return port.EndJob(); });
}
int Idle(envelope_spooling_port* p) {
  return Guarded(p, [](auto& port) { return port.Idle(); });
}
void Close(envelope_spooling_port* p) {
  try {
    p->port->Close();
  } catch (...) {
  }
}
std::size_t Describe(const envelope_spooling_port* p, char* buffer, std::size_t size) {
  return GuardedText(p, buffer, size, [](const auto& q) { return q.port->Describe(); });
}
std::size_t Reason(const envelope_spooling_port* p, char* buffer, std::size_t size) {
  return GuardedText(p, buffer, size,
                     [](const auto& q) { return q.failure.empty() ? q.port->Reason() : q.failure; });
}
std::size_t EndOfRunReport(const envelope_spooling_port* p, char* buffer, std::size_t size) {
  return GuardedText(p, buffer, size, [](const auto& q) { return q.port->EndOfRunReport(); });
}
void Destroy(envelope_spooling_port* p) { delete p; }

constexpr envelope_spooling_module kTable = {
    ENVELOPE_SPOOLING_VERSION, Create, Open, WriteByte, EndJob, Idle, Close, Describe, Reason, EndOfRunReport, Destroy,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const envelope_spooling_module* envelope_spooling_table(void) {
  return &kTable;
}
