// A capture file standing in for the printer (previews, tests): every byte the printer would
// get, in order. Created or truncated when the port is opened.
#pragma once

#include <chrono>
#include <string>

#include "platform/unique_fd.hpp"
#include "platform/printer/printer_port.hpp"

namespace envelope::platform {

class FilePort : public PrinterPort {
 public:
  FilePort(std::string path, std::chrono::milliseconds notReady);

  PortStatus Open() override;
  PortStatus WriteByte(std::uint8_t byte) override;
  void Close() override;
  std::string Describe() const override { return "file:" + path_; }
  std::string Reason() const override { return reason_; }

 protected:
  PortStatus FinishByte(std::uint8_t byte, ssize_t written, int error) override;

 private:
  std::string path_;
  std::chrono::milliseconds notReady_;
  std::string reason_;
  UniqueFd fd_;
};

}  // namespace envelope::platform
