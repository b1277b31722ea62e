// A printer reached through a character device: a parallel or USB printer, or a serial line.
#pragma once

#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/unique_fd.hpp"
#include "platform/printer/printer_port.hpp"

namespace envelope::platform {

class DevicePort : public PrinterPort {
 public:
  // Opens the first of `candidates` that exists; with one candidate that one, exists or not.
  // No candidates at all: Open() reports the printer unavailable.
  DevicePort(std::vector<std::string> candidates, std::chrono::milliseconds notReady);
  ~DevicePort() override;

  PortStatus Open() override;
  PortStatus WriteByte(std::uint8_t byte) override;
  void Close() override;

 protected:
  PortStatus FinishByte(std::uint8_t byte, ssize_t written, int error) override;

 private:
  std::optional<std::string> ChoosePath() const;

  std::vector<std::string> candidates_;
  std::chrono::milliseconds notReady_;
  UniqueFd fd_;
  std::optional<termios> savedMode_;  // a serial line's mode before raw mode, put back at close
};

}  // namespace envelope::platform
