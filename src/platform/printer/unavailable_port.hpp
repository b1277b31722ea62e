// A printer that can never be opened: an LPT1 value that names no printer, or a printer whose
// module is missing. Unavailable at the first byte; the diagnostic line says what and why.
#pragma once

#include <string>
#include <utility>

#include "platform/printer/printer_port.hpp"

namespace envelope::platform {

class UnavailablePort final : public PrinterPort {
 public:
  UnavailablePort(std::string describe, std::string reason)
      : describe_(std::move(describe)), reason_(std::move(reason)) {}
  PortStatus Open() override { return PortStatus::Unavailable; }
  PortStatus WriteByte(std::uint8_t) override { return PortStatus::Unavailable; }
  void Close() override {}
  std::string Describe() const override { return describe_; }
  std::string Reason() const override { return reason_; }

 private:
  std::string describe_;
  std::string reason_;
};

}  // namespace envelope::platform
