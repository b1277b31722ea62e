// A network printer on the loopback interface for the tests, as AppSocket printers behave: one
// connection per envelope, read to its end, then hung up. Faults by connection number (from
// 1): one reset instead of hung up (its bytes not kept), one held silent (neither read nor
// hung up until the printer goes). It can listen on a given port, so that a later printer in
// the test is the same printer to the program.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "detached_run.hpp"
#include "pty_session.hpp"

namespace envelope::test {

struct NetworkPrinterFaults {
  int resetAt = 0;
  int silentAt = 0;
  Duration hold{0};  // before each connection is read
  int port = 0;      // 0: any free port
};

class NetworkPrinter {
 public:
  explicit NetworkPrinter(int resetAt = 0, Duration hold = Duration{0}) : NetworkPrinter(NetworkPrinterFaults{resetAt, 0, hold, 0}) {}
  explicit NetworkPrinter(const NetworkPrinterFaults& faults) : faults_(faults) {
    listen_ = UniqueFd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int on = 1;
    setsockopt(listen_.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(faults.port));
    bind(listen_.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listen_.Get(), 16);
    socklen_t length = sizeof address;
    getsockname(listen_.Get(), reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~NetworkPrinter() {
    shutdown(listen_.Get(), SHUT_RDWR);  // wakes the accept
    thread_.join();
  }
  NetworkPrinter(const NetworkPrinter&) = delete;
  NetworkPrinter& operator=(const NetworkPrinter&) = delete;

  int Port() const { return port_; }
  std::string Uri() const { return "socket://127.0.0.1:" + std::to_string(port_); }
  // The envelopes it took, each a whole connection's bytes.
  std::vector<std::string> Jobs() const {
    std::lock_guard lock(mutex_);
    return jobs_;
  }
  int Connections() const { return connections_; }

 private:
  void Serve() {
    std::vector<UniqueFd> silent;
    for (;;) {
      UniqueFd peer(accept4(listen_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (!peer.IsOpen()) return;
      const int number = ++connections_;
      if (number == faults_.silentAt) {
        silent.push_back(std::move(peer));  // kept open, never read, until the printer goes
        continue;
      }
      std::this_thread::sleep_for(faults_.hold);
      std::string bytes;
      char buffer[4096];
      for (ssize_t got; (got = read(peer.Get(), buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(got));
      if (number == faults_.resetAt) {
        const linger abort{1, 0};
        setsockopt(peer.Get(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        continue;  // closing now resets the connection
      }
      std::lock_guard lock(mutex_);
      jobs_.push_back(bytes);
    }
  }

  NetworkPrinterFaults faults_;
  UniqueFd listen_;
  int port_ = 0;
  std::atomic<int> connections_{0};
  mutable std::mutex mutex_;
  std::vector<std::string> jobs_;
  std::thread thread_;
};

}  // namespace envelope::test
