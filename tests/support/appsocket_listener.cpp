#include "appsocket_listener.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace envelope::test {

using envelope::platform::UniqueFd;

AppSocketListener::AppSocketListener() {
  listen_ = UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int pipeEnds[2];
  if (!listen_.IsOpen() || ::bind(listen_.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listen_.Get(), 8) != 0 ||
      ::getsockname(listen_.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      ::pipe2(pipeEnds, O_CLOEXEC) != 0) {
    throw std::runtime_error("cannot listen on the loopback interface");
  }
  stopRead_ = UniqueFd(pipeEnds[0]);
  stopWrite_ = UniqueFd(pipeEnds[1]);
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

AppSocketListener::~AppSocketListener() {
  (void)!::write(stopWrite_.Get(), "x", 1);
  thread_.join();
}

std::string AppSocketListener::DeviceUri() const { return "socket://127.0.0.1:" + std::to_string(port_); }

bool AppSocketListener::WaitForConnections(std::size_t count, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return connections_.size() >= count; });
}

std::vector<AppSocketListener::Connection> AppSocketListener::Connections() const {
  std::lock_guard lock(mutex_);
  return connections_;
}

bool AppSocketListener::WaitReadable(int fd) const {
  pollfd p[2] = {{fd, POLLIN, 0}, {stopRead_.Get(), POLLIN, 0}};
  while (::poll(p, 2, -1) < 0) {
  }
  return (p[0].revents & (POLLIN | POLLHUP | POLLERR)) && !(p[1].revents & POLLIN);
}

void AppSocketListener::Serve() {
  while (WaitReadable(listen_.Get())) {
    UniqueFd connection(::accept4(listen_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!connection.IsOpen()) continue;
    Connection record;
    record.accepted = record.firstByte = Clock::now();
    char buf[65536];
    ssize_t got;
    while (WaitReadable(connection.Get()) && (got = ::read(connection.Get(), buf, sizeof buf)) > 0) {
      if (record.bytes.empty()) record.firstByte = Clock::now();
      record.bytes.append(buf, static_cast<std::size_t>(got));
    }
    connection.Reset();  // the printer hangs up once the job has ended
    record.ended = Clock::now();
    std::lock_guard lock(mutex_);
    connections_.push_back(std::move(record));
    changed_.notify_all();
  }
}

}  // namespace envelope::test
