// A printer reached through a character device: a parallel or USB printer, or a serial line.
#pragma once

#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/printer/descriptor_port.hpp"

namespace envelope::platform {

class DevicePort final : public DescriptorPort {
 public:
  // Opens the first of `candidates` that exists, else the last one (which then fails as
  // missing). No candidates at all: Open() reports the printer unavailable.
  DevicePort(std::vector<std::string> candidates, std::chrono::milliseconds notReady,
             PrinterWaitWatch* watch = nullptr);
  ~DevicePort() override;

  PortStatus Open() override;
  void Close() override;
  // The device chosen at the last Open (before any Open: the candidates).
  std::string Describe() const override;

 private:
  std::optional<std::string> ChoosePath() const;

  std::vector<std::string> candidates_;
  std::string path_;
  std::optional<termios> savedMode_;  // a serial line's mode before raw mode, put back at close
};

}  // namespace envelope::platform
