// One connection to the CUPS scheduler, every wait on it bounded. libcups on its own waits up
// to its default connect and I/O timeouts; here the connect and every later read or write of
// the connection end at a deadline the caller sets. Every request of the program goes over this
// connection: none of libcups' calls that open a connection of their own is used.
#pragma once

#include <cups/cups.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace envelope::platform {

// Why a call to the scheduler failed.
struct SchedulerError {
  enum class Kind : std::uint8_t {
    Answered,     // the scheduler answered with a refusal
    Unreachable,  // nothing takes the connection (no scheduler there, or gone since)
    Broken,       // the connection failed on the way, or the scheduler stopped answering
    Password,     // the scheduler wants a password (the program gives none)
  };
  Kind kind = Kind::Answered;
  // "scheduler /run/cups/cups.sock not reachable: No such file or directory", "scheduler
  // printhost:631: no answer in time", or the scheduler's own answer ("Not allowed to print.").
  std::string reason;
};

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
  // The same to another IPP server (a printer the scheduler sends to).
  bool ConnectTo(const std::string& host, int port, http_encryption_t encryption, std::chrono::milliseconds limit);
  // The same with a printer the program prints to itself: HOST, PORT, TLS or not. Its failures
  // are told as the printer's ("printer HOST:PORT not reachable: ...").
  bool ConnectToPrinter(const std::string& host, int port, bool tls, std::chrono::milliseconds limit);
  void Extend(std::chrono::milliseconds limit);
  void Disconnect();
  // libcups keeps its settings per thread. Another thread that makes requests over the
  // connection calls this first: it is refused a password as the thread that connected is.
  static void SetUpHelperThread();
  // While one lives, the thread has no default server of libcups', only this connection.
  // libcups, when the scheduler stops answering a request about a named queue, goes on to look
  // for the printer over a connection of its own to the default server, which waits a minute
  // for a scheduler that does not answer, whatever this connection's deadline; without one it
  // looks on the local network alone, for at most a second.
  class WithoutDefaultServer {
   public:
    WithoutDefaultServer();
    ~WithoutDefaultServer();
    WithoutDefaultServer(const WithoutDefaultServer&) = delete;
    WithoutDefaultServer& operator=(const WithoutDefaultServer&) = delete;

   private:
    std::string server_;  // the thread's own, given back
  };

  http_t* Http() const { return http_; }
  // "/run/cups/cups.sock", "printhost:631": the scheduler libcups finds.
  static std::string Name();
  // "scheduler NAME", or "printer HOST:PORT" when connected to a printer.
  std::string Label() const;
  // Why the last call failed. A failure of the connection itself is told in the system's
  // words, found by trying the scheduler's address once more (libcups' own report of a failed
  // connect loses them); an answer of the scheduler is told as it gave it.
  SchedulerError Error();
  // The last wait reached the deadline.
  bool TimedOut() const { return timedOut_; }
  // The last answer was 426 Upgrade Required: the scheduler wants the connection encrypted.
  // Turns TLS on for the connection, as libcups does for the requests it repeats itself;
  // false when it cannot be had.
  bool UpgradeToTls();

 private:
  static int KeepWaiting(http_t* http, void* self);

  http_t* http_ = nullptr;
  std::string printer_;  // HOST:PORT of a printer connected to; empty for the scheduler
  std::string host_;     // what a second try goes to: a host or a local socket
  int port_ = 0;
  std::chrono::steady_clock::time_point deadline_;
  bool timedOut_ = false;
};

}  // namespace envelope::platform
