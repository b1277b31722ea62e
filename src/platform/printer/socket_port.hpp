// A network printer speaking AppSocket (raw TCP, usually port 9100). Each envelope gets a
// connection of its own, made at its first byte and ended at its job boundary: such a printer
// serves one connection at a time and drops an idle one, so holding it for the whole run would
// block every other user and fail the next envelope after a pause.
#pragma once

#include <cstdint>
#include <string>

#include "platform/printer/descriptor_port.hpp"
#include "platform/printer/printer_timeouts.hpp"

namespace envelope::platform {

class SocketPort final : public DescriptorPort {
 public:
  SocketPort(std::string host, std::uint16_t port, const PrinterPortTimeouts& timeouts,
             PrinterWaitWatch* watch = nullptr);
  ~SocketPort() override;

  PortStatus Open() override;  // connects; a refusal or no answer in time: Unavailable
  // Ends the envelope's connection as Close does; a printer that resets it before hanging up
  // has not taken the envelope: IoError ("Connection reset by peer").
  PortStatus EndJob() override;
  // Shuts down the sending side, lets the printer hang up (or the drain time pass), closes.
  void Close() override;
  std::string Describe() const override;  // socket://HOST:PORT, an IPv6 address in brackets
  // The printer neither hung up nor reset the last envelope's connection within the drain time.
  bool LastJobUncertain() const override { return unconfirmed_; }

 private:
  // The first byte of a later envelope connects again, as Open.
  PortStatus WriteWithoutDescriptor(std::uint8_t byte) override;

  std::string host_;
  std::uint16_t port_;
  PrinterPortTimeouts timeouts_;
  bool unconfirmed_ = false;
};

}  // namespace envelope::platform
