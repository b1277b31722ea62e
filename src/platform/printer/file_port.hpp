// A capture file standing in for the printer (previews, tests): every byte the printer would
// get, in order. Created or truncated when the port is opened.
#pragma once

#include <chrono>
#include <string>

#include "platform/printer/descriptor_port.hpp"

namespace envelope::platform {

class FilePort final : public DescriptorPort {
 public:
  FilePort(std::string path, std::chrono::milliseconds notReady, PrinterWaitWatch* watch = nullptr);

  PortStatus Open() override;
  void Close() override;
  std::string Describe() const override { return "file:" + path_; }

 private:
  std::string path_;
};

}  // namespace envelope::platform
