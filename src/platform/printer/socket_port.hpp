// A network printer speaking AppSocket (raw TCP, usually port 9100). Each envelope gets a
// connection of its own, made at its first byte and ended at its job boundary: such a printer
// serves one connection at a time and drops an idle one, so holding it for the whole run would
// block every other user and fail the next envelope after a pause.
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
  // The first byte of a later envelope connects again, as Open.
  PortStatus WriteByte(std::uint8_t byte) override;
  // Ends the envelope's connection, as Close; a printer that resets it instead of hanging up
  // has not taken the job (Device I/O error).
  PortStatus EndJob() override;
  // Shuts down the sending side, lets the printer hang up (or the drain time pass), closes.
  void Close() override;
  std::string Describe() const override;  // socket://HOST:PORT, an IPv6 address in brackets
  std::string Reason() const override { return reason_; }

 protected:
  PortStatus FinishByte(std::uint8_t byte, ssize_t written, int error) override;

 private:
  // Shuts the sending side, waits for the printer to hang up, closes; false when the printer
  // reset the connection (reason_ says so).
  bool Hangup();
  std::string host_;
  std::uint16_t port_;
  PrinterPortTimeouts timeouts_;
  UniqueFd fd_;
  std::string reason_;
};

}  // namespace envelope::platform
