// One connection to the CUPS scheduler, every wait on it bounded. libcups on its own waits up
// to its default connect and I/O timeouts; here the connect and every later read or write of
// the connection end at a deadline the caller sets.
#pragma once

#include <cups/cups.h>

#include <chrono>
#include <string>

namespace envelope::platform {

class CupsScheduler {
 public:
  CupsScheduler() = default;
  ~CupsScheduler() { Disconnect(); }
  CupsScheduler(const CupsScheduler&) = delete;
  CupsScheduler& operator=(const CupsScheduler&) = delete;

  // Connects to the scheduler libcups finds (CUPS_SERVER, client.conf, the local socket),
  // giving up `limit` from now; later waits end at the same time until Extend moves it.
  // False when it cannot be reached; Error() then says why.
  bool Connect(std::chrono::milliseconds limit);
  void Extend(std::chrono::milliseconds limit);
  void Disconnect();

  http_t* Http() const { return http_; }
  // "/run/cups/cups.sock", "printhost:631": the scheduler libcups finds.
  static std::string Name();
  // Why the last call failed: "no answer in time" when a wait reached the deadline, else
  // libcups' reason (stale after a success).
  std::string Error() const;

 private:
  static int KeepWaiting(http_t* http, void* self);

  http_t* http_ = nullptr;
  std::chrono::steady_clock::time_point deadline_;
  bool timedOut_ = false;
};

}  // namespace envelope::platform
