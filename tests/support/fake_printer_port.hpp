// An in-memory printer port for the channel and job tests: records every byte and how often it
// was opened and closed, and can be told to refuse the open or the Nth write with a status.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/printer/printer_port.hpp"

namespace envelope::test {

class FakePrinterPort : public platform::PrinterPort {
 public:
  using Status = platform::PortStatus;

  platform::PortStatus Open() override {
    ++openCount;
    if (openStatus != Status::Ok) return openStatus;
    isOpen = true;
    return Status::Ok;
  }

  platform::PortStatus WriteByte(std::uint8_t byte) override {
    ++writeCalls;
    if (!isOpen) ++writesWhileClosed;
    if (failAtWrite != 0 && writeCalls >= failAtWrite) {
      ++failedWrites;
      return failStatus;
    }
    bytes.push_back(static_cast<char>(byte));
    return Status::Ok;
  }

  void Close() override {
    ++closeCount;
    isOpen = false;
  }

  std::string Describe() const override { return description; }
  std::string Reason() const override { return reason; }

  // The write call number `n` (1-based) and every later one fail with `status`.
  void FailAtWrite(std::size_t n, Status status) {
    failAtWrite = n;
    failStatus = status;
  }

  std::string bytes;  // every byte accepted, in order
  int openCount = 0;
  int closeCount = 0;
  std::size_t writeCalls = 0;
  std::size_t failedWrites = 0;
  std::size_t writesWhileClosed = 0;
  bool isOpen = false;
  Status openStatus = Status::Ok;
  std::string description;  // what Describe() and Reason() give
  std::string reason;

 private:
  std::size_t failAtWrite = 0;
  Status failStatus = Status::Ok;
};

}  // namespace envelope::test
