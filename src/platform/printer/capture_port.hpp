// A printer that keeps the bytes it is sent, in memory: the job of an envelope drawn before it is
// printed (the preview at the question, envelope-merge --preview) goes through the real print
// job and line printer into one of these.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/printer/printer_port.hpp"

namespace envelope::platform {

class CapturePort final : public PrinterPort {
 public:
  PortStatus Open() override { return PortStatus::Ok; }
  PortStatus WriteByte(std::uint8_t byte) override {
    bytes_.push_back(static_cast<char>(byte));
    return PortStatus::Ok;
  }
  void Close() override {}

  // The bytes sent since the last Take.
  std::string Take() { return std::exchange(bytes_, {}); }

 private:
  std::string bytes_;
};

}  // namespace envelope::platform
