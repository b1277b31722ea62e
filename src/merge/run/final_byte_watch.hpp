// A printer port in front of another that calls back once before an envelope's last byte: from
// that byte on the printer may hold the whole envelope, so the journal says so first. Every
// call goes on to the port behind it unchanged (each virtual of PrinterPort is passed on here).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/printer/printer_port.hpp"

namespace envelope::merge {

class FinalByteWatch final : public platform::PrinterPort {
 public:
  explicit FinalByteWatch(platform::PrinterPort& port) : port_(port) {}

  // The next envelope has `bytes` bytes; `beforeLast` is called once, before its last one.
  void Arm(std::size_t bytes, std::function<void()> beforeLast) {
    left_ = bytes;
    beforeLast_ = std::move(beforeLast);
  }

  platform::PortStatus Open() override { return port_.Open(); }
  platform::PortStatus WriteByte(std::uint8_t byte) override {
    if (left_ == 1 && beforeLast_) std::exchange(beforeLast_, nullptr)();
    const platform::PortStatus status = port_.WriteByte(byte);
    if (status == platform::PortStatus::Ok && left_ > 0) --left_;
    return status;
  }
  platform::PortStatus EndJob() override { return port_.EndJob(); }
  platform::PortStatus Idle() override { return port_.Idle(); }
  void Close() override { port_.Close(); }
  std::string Describe() const override { return port_.Describe(); }
  std::string Reason() const override { return port_.Reason(); }
  std::string EndOfRunReport() const override { return port_.EndOfRunReport(); }
  std::string JobKey() const override { return port_.JobKey(); }
  bool LastJobUncertain() const override { return port_.LastJobUncertain(); }
  bool QueueFull() const override { return port_.QueueFull(); }
  std::vector<platform::JobFate> FatesOf(const std::vector<std::string>& jobKeys) override { return port_.FatesOf(jobKeys); }
  std::vector<platform::LostJob> LostJobs() override { return port_.LostJobs(); }

 private:
  platform::PrinterPort& port_;
  std::size_t left_ = 0;
  std::function<void()> beforeLast_;
};

}  // namespace envelope::merge
