#include "platform/printer/socket_port.hpp"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <utility>

#include "platform/printer/printer_errno.hpp"

namespace envelope::platform {
namespace {

using Clock = std::chrono::steady_clock;

struct AddressListDeleter {
  void operator()(addrinfo* list) const { ::freeaddrinfo(list); }
};
using AddressList = std::unique_ptr<addrinfo, AddressListDeleter>;

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

// Any connect failure is the printer being unavailable, except what the errno table says
// otherwise (a permission refused, say); the kernel's own connect time-out included. The
// system's words for the error go to `reason`.
PortStatus ConnectStatus(int error, std::string& reason) {
  reason = SystemReason(error);
  return error == ETIMEDOUT ? PortStatus::Unavailable : StatusFromErrno(error);
}

// One non-blocking connect, waited for until `deadline`. The socket stays non-blocking.
PortStatus Connect(const addrinfo& address, Clock::time_point deadline, UniqueFd& out, std::string& reason) {
  UniqueFd fd(::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol));
  if (!fd.IsOpen()) return ConnectStatus(errno, reason);
  if (::connect(fd.Get(), address.ai_addr, address.ai_addrlen) != 0) {
    if (errno != EINPROGRESS && errno != EINTR) return ConnectStatus(errno, reason);
    for (;;) {
      pollfd p{fd.Get(), POLLOUT, 0};
      const int ready = ::poll(&p, 1, MillisecondsLeft(deadline));
      if (ready == 0) return PortStatus::Unavailable;  // no answer in time
      if (ready > 0) break;
      if (errno != EINTR) return ConnectStatus(errno, reason);
    }
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) return ConnectStatus(errno, reason);
    if (error != 0) return ConnectStatus(error, reason);
  }
  out = std::move(fd);
  return PortStatus::Ok;
}

// The resolver's words for a failed look-up.
std::string ResolverReason(int result) {
  return result == EAI_SYSTEM ? SystemReason(errno) : std::string(::gai_strerror(result));
}

// The envelope is sent: shuts down the sending side and lets the printer read the rest and
// hang up, for at most `drain`. A printer that resets the connection before its own orderly
// close has not taken the whole envelope (CUPS' socket backend counts it a failure too); one
// that neither hangs up nor resets in time is taken to have the job, unconfirmed.
PortStatus AwaitHangUp(int fd, std::chrono::milliseconds drain, std::string& reason, bool& confirmed) {
  confirmed = false;
  ::shutdown(fd, SHUT_WR);
  const auto deadline = Clock::now() + drain;
  char discard[512];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, MillisecondsLeft(deadline));
    if (ready == 0) return PortStatus::Ok;
    if (ready < 0) {
      if (errno == EINTR) continue;
      return PortStatus::Ok;
    }
    const ssize_t got = ::read(fd, discard, sizeof discard);
    if (got == 0) {  // the printer hung up
      confirmed = true;
      return PortStatus::Ok;
    }
    if (got < 0 && errno != EINTR && errno != EAGAIN) {
      reason = SystemReason(errno);
      return StatusFromErrno(errno);
    }
  }
}

}  // namespace

SocketPort::SocketPort(std::string host, std::uint16_t port, const PrinterPortTimeouts& timeouts,
                       PrinterWaitWatch* watch)
    : DescriptorPort(ByteCall::Send, timeouts.notReady, watch), host_(std::move(host)), port_(port),
      timeouts_(timeouts) {}

SocketPort::~SocketPort() { Close(); }

std::string SocketPort::Describe() const {
  const bool v6 = host_.find(':') != std::string::npos;
  return "socket://" + (v6 ? "[" + host_ + "]" : host_) + ":" + std::to_string(port_);
}

PortStatus SocketPort::Open() {
  Close();
  reason_.clear();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (const int result = ::getaddrinfo(host_.c_str(), std::to_string(port_).c_str(), &hints, &found); result != 0) {
    reason_ = ResolverReason(result);
    return PortStatus::Unavailable;
  }
  const AddressList addresses(found);
  const auto deadline = Clock::now() + timeouts_.connect;
  PortStatus status = PortStatus::Unavailable;
  for (const addrinfo* a = addresses.get(); a != nullptr && Clock::now() < deadline; a = a->ai_next) {
    reason_.clear();
    status = Connect(*a, deadline, fd_, reason_);
    if (status == PortStatus::Ok) break;
  }
  if (status != PortStatus::Ok && reason_.empty()) reason_ = "no answer within " + DurationText(timeouts_.connect);
  return status;
}

PortStatus SocketPort::WriteWithoutDescriptor(std::uint8_t byte) {
  // Each envelope has a connection of its own: the first byte after a job boundary connects.
  if (const PortStatus status = Open(); status != PortStatus::Ok) return status;
  return WriteByte(byte);
}

PortStatus SocketPort::EndJob() {
  if (!fd_.IsOpen()) return PortStatus::Ok;
  bool confirmed = false;
  const PortStatus status = AwaitHangUp(fd_.Get(), timeouts_.closeDrain, reason_, confirmed);
  unconfirmed_ = status == PortStatus::Ok && !confirmed;
  fd_.Reset();
  return status;
}

void SocketPort::Close() {
  if (!fd_.IsOpen()) return;
  std::string ignored;
  bool confirmed = false;
  AwaitHangUp(fd_.Get(), timeouts_.closeDrain, ignored, confirmed);
  fd_.Reset();
}

}  // namespace envelope::platform
