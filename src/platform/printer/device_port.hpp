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
  // Opens the first of `candidates` that exists, else the last one (which then fails as
  // missing). No candidates at all: Open() reports the printer unavailable.
  DevicePort(std::vector<std::string> candidates, std::chrono::milliseconds notReady);
  ~DevicePort() override;

  PortStatus Open() override;
  PortStatus WriteByte(std::uint8_t byte) override;
  void Close() override;
  // The device chosen at the last Open (before any Open: the candidates).
  std::string Describe() const override;
  std::string Reason() const override { return reason_; }

 protected:
  PortStatus FinishByte(std::uint8_t byte, ssize_t written, int error) override;

 private:
  std::optional<std::string> ChoosePath() const;
  PortStatus Refuse(PortStatus status, std::string reason);

  std::vector<std::string> candidates_;
  std::chrono::milliseconds notReady_;
  std::string path_;
  std::string reason_;
  UniqueFd fd_;
  std::optional<termios> savedMode_;  // a serial line's mode before raw mode, put back at close
};

}  // namespace envelope::platform
