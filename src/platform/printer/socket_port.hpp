// A network printer speaking AppSocket (raw TCP, usually port 9100).
#pragma once

#include <cstdint>
#include <string>

#include "platform/unique_fd.hpp"
#include "platform/printer/printer_port.hpp"
#include "platform/printer/printer_ports.hpp"

namespace envelope::platform {

class SocketPort : public PrinterPort {
 public:
  SocketPort(std::string host, std::uint16_t port, const PrinterPortTimeouts& timeouts);
  ~SocketPort() override;

  PortStatus Open() override;  // connects; a refusal or no answer in time: Unavailable
  PortStatus WriteByte(std::uint8_t byte) override;
  // Shuts down the sending side, lets the printer hang up (or the drain time pass), closes.
  void Close() override;
  std::string Describe() const override;  // socket://HOST:PORT, an IPv6 address in brackets
  std::string Reason() const override { return reason_; }

 protected:
  PortStatus FinishByte(std::uint8_t byte, ssize_t written, int error) override;

 private:
  std::string host_;
  std::uint16_t port_;
  PrinterPortTimeouts timeouts_;
  UniqueFd fd_;
  std::string reason_;
};

}  // namespace envelope::platform
