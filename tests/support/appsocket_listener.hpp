// A network printer on the loopback interface for the print queues under test: it takes one
// AppSocket connection at a time, reads it to its end, hangs up, and records what each
// connection brought and when.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/unique_fd.hpp"

namespace envelope::test {

using Clock = std::chrono::steady_clock;

class AppSocketListener {
 public:
  struct Connection {
    std::string bytes;
    Clock::time_point accepted;
    Clock::time_point firstByte;  // accepted when nothing came
    Clock::time_point ended;
  };

  AppSocketListener();
  ~AppSocketListener();
  AppSocketListener(const AppSocketListener&) = delete;
  AppSocketListener& operator=(const AppSocketListener&) = delete;

  std::string DeviceUri() const;  // socket://127.0.0.1:PORT
  // True once `count` connections have ended; false after `timeout`.
  bool WaitForConnections(std::size_t count, std::chrono::milliseconds timeout);
  std::vector<Connection> Connections() const;  // the ended ones, in order

 private:
  void Serve();
  bool WaitReadable(int fd) const;  // false when told to stop

  envelope::platform::UniqueFd listen_;
  envelope::platform::UniqueFd stopRead_;
  envelope::platform::UniqueFd stopWrite_;
  std::uint16_t port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Connection> connections_;
  std::thread thread_;
};

}  // namespace envelope::test
