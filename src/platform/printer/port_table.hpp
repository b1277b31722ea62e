// The printer modules' side of the seam: a port of the module behind the plain C table. Each
// module's entry names how it makes its port; every call catches at this edge, and nothing of
// C++ leaves the module.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/printer/printer_port.hpp"
#include "platform/printer/printer_timeouts.hpp"
#include "platform/printer/printer_target.hpp"
#include "platform/printer/spooling_module_interface.h"

struct envelope_spooling_port {
  std::unique_ptr<envelope::platform::PrinterPort> port;
  std::string failure;  // why a call failed at this edge, when it did
};

namespace envelope::platform::port_table {

inline std::string Text(const char* text) { return text != nullptr ? text : ""; }

inline PrinterTarget TargetOf(const envelope_spooling_target& in) {
  PrinterTarget target;
  target.kind = in.kind == ENVELOPE_SPOOLING_PDF   ? PrinterTarget::Kind::Pdf
                : in.kind == ENVELOPE_SPOOLING_IPP ? PrinterTarget::Kind::Ipp
                                                   : PrinterTarget::Kind::Cups;
  target.path = Text(in.path);
  if (in.media != nullptr) target.media = std::string(in.media);
  target.queue = Text(in.queue);
  target.instance = Text(in.instance);
  target.format = in.format == ENVELOPE_SPOOLING_PCL          ? PrinterTarget::Format::Pcl
                  : in.format == ENVELOPE_SPOOLING_PDF_FORMAT ? PrinterTarget::Format::Pdf
                                                              : PrinterTarget::Format::Auto;
  return target;
}

inline PrinterPortTimeouts TimeoutsOf(const envelope_spooling_target& in) {
  using std::chrono::milliseconds;
  return {milliseconds(in.not_ready_ms), milliseconds(in.connect_ms), milliseconds(in.close_drain_ms),
          milliseconds(in.scheduler_ms)};
}

// A text copied out snprintf-style: its whole length returned.
inline std::size_t CopyOut(const std::string& text, char* buffer, std::size_t size) {
  if (size > 0) {
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
  }
  return text.size();
}

// Runs a port call; an exception stops here as an I/O error (out of memory included).
template <typename Call>
int Guarded(envelope_spooling_port* port, Call call) {
  try {
    return static_cast<int>(call(*port->port));
  } catch (const std::exception& e) {
    port->failure = e.what();
  } catch (...) {
    port->failure = "unexpected failure in the printer module";
  }
  return static_cast<int>(PortStatus::IoError);
}

template <typename Get>
std::size_t GuardedText(const envelope_spooling_port* port, char* buffer, std::size_t size, Get get) {
  try {
    return CopyOut(get(*port), buffer, size);
  } catch (...) {
    return CopyOut({}, buffer, size);
  }
}

// The table of a module whose port `Make` makes from the target (null: none for it).
template <std::unique_ptr<PrinterPort> (*Make)(const envelope_spooling_target&)>
struct Table {
  static envelope_spooling_port* Create(const envelope_spooling_target* target) {
    try {
      auto made = std::make_unique<envelope_spooling_port>();
      made->port = Make(*target);
      return made->port != nullptr ? made.release() : nullptr;
    } catch (...) {
      return nullptr;
    }
  }
  static int Open(envelope_spooling_port* p) {
    p->failure.clear();
    return Guarded(p, [](auto& port) { return port.Open(); });
  }
  static int WriteByte(envelope_spooling_port* p, std::uint8_t byte) {
    return Guarded(p, [byte](auto& port) { return port.WriteByte(byte); });
  }
  static int EndJob(envelope_spooling_port* p) {
    return Guarded(p, [](auto& port) { return port.EndJob(); });
  }
  static int Idle(envelope_spooling_port* p) {
    return Guarded(p, [](auto& port) { return port.Idle(); });
  }
  static void Close(envelope_spooling_port* p) {
    try {
      p->port->Close();
    } catch (...) {
    }
  }
  static std::size_t Describe(const envelope_spooling_port* p, char* buffer, std::size_t size) {
    return GuardedText(p, buffer, size, [](const auto& q) { return q.port->Describe(); });
  }
  static std::size_t Reason(const envelope_spooling_port* p, char* buffer, std::size_t size) {
    return GuardedText(p, buffer, size,
                       [](const auto& q) { return q.failure.empty() ? q.port->Reason() : q.failure; });
  }
  static std::size_t EndOfRunReport(const envelope_spooling_port* p, char* buffer, std::size_t size) {
    return GuardedText(p, buffer, size, [](const auto& q) { return q.port->EndOfRunReport(); });
  }
  static std::size_t JobKey(const envelope_spooling_port* p, char* buffer, std::size_t size) {
    return GuardedText(p, buffer, size, [](const auto& q) { return q.port->JobKey(); });
  }
  static int LastJobUncertain(const envelope_spooling_port* p) {
    try {
      return p->port->LastJobUncertain() ? 1 : 0;
    } catch (...) {
      return 0;
    }
  }
  static int QueueFull(const envelope_spooling_port* p) {
    try {
      return p->port->QueueFull() ? 1 : 0;
    } catch (...) {
      return 0;
    }
  }
  static void FatesOf(envelope_spooling_port* p, const char* const* keys, std::size_t count, int* fates) {
    std::fill_n(fates, count, static_cast<int>(JobFate::Unknown));
    try {
      std::vector<std::string> jobKeys;
      for (std::size_t i = 0; i < count; ++i) jobKeys.push_back(Text(keys[i]));
      const std::vector<JobFate> found = p->port->FatesOf(jobKeys);
      for (std::size_t i = 0; i < std::min(count, found.size()); ++i) fates[i] = static_cast<int>(found[i]);
    } catch (...) {
    }
  }
  static std::size_t LostJobs(envelope_spooling_port* p, char* buffer, std::size_t size) {
    try {
      std::string lines;
      for (const LostJob& job : p->port->LostJobs()) lines += job.jobKey + "\t" + job.reason + "\n";
      return CopyOut(lines, buffer, size);
    } catch (...) {
      return CopyOut({}, buffer, size);
    }
  }
  static void Destroy(envelope_spooling_port* p) { delete p; }

  static constexpr envelope_spooling_module kTable = {
      ENVELOPE_SPOOLING_VERSION, Create, Open, WriteByte, EndJob, Idle, Close, Describe, Reason, EndOfRunReport,
      JobKey, LastJobUncertain, QueueFull, FatesOf, LostJobs, Destroy,
  };
};

}  // namespace envelope::platform::port_table
