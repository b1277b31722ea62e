#include "platform/printer/cups/cups_scheduler.hpp"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/unique_fd.hpp"

namespace envelope::platform {
namespace {

using Clock = std::chrono::steady_clock;

// How long libcups waits at a time for the scheduler, before it asks KeepWaiting whether to go
// on. Some of its reads (the body of an answer) give up after one such wait without asking, so
// it is not short: a busy scheduler may pause that long within an answer. Once a wait has run
// out, the next one ends at the deadline.
constexpr double kLongestWait = 2.0;   // seconds
constexpr double kShortestWait = 0.05;  // a zero would make libcups wait without end

// How long the second try at the scheduler's address waits for it.
constexpr int kProbeMilliseconds = 1000;

double WaitFor(std::chrono::milliseconds left) {
  return std::clamp(std::chrono::duration<double>(left).count(), kShortestWait, kLongestWait);
}

// libcups' own answer to a scheduler that wants a password is a prompt on the terminal, which
// is this program's screen: the program never gives one, and the request is refused.
const char* NoPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

// One connect to `address`, waited for at most kProbeMilliseconds: 0 when it is taken, else the
// error number the system gave.
int ConnectOnce(const sockaddr* address, socklen_t length) {
  UniqueFd fd(::socket(address->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd.IsOpen()) return errno;
  if (::connect(fd.Get(), address, length) == 0) return 0;
  if (errno != EINPROGRESS) return errno;
  pollfd p{fd.Get(), POLLOUT, 0};
  const int ready = ::poll(&p, 1, kProbeMilliseconds);
  if (ready == 0) return ETIMEDOUT;
  if (ready < 0) return errno;
  int error = 0;
  socklen_t size = sizeof error;
  if (::getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
  return error;
}

// Tries the address as libcups would reach it: "" when something takes the connection, else
// the system's reason why nothing does.
std::string ProbeReason(const std::string& server, int serverPort) {
  int error = 0;
  if (!server.empty() && server.front() == '/') {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (server.size() >= sizeof address.sun_path) return std::strerror(ENAMETOOLONG);
    std::memcpy(address.sun_path, server.c_str(), server.size() + 1);
    error = ConnectOnce(reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } else {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(serverPort);
    const std::string host = server.size() > 2 && server.front() == '[' && server.back() == ']'
                                 ? server.substr(1, server.size() - 2)
                                 : server;
    if (const int result = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found); result != 0) {
      return result == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(result);
    }
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, &::freeaddrinfo);
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
      error = ConnectOnce(a->ai_addr, a->ai_addrlen);
      if (error == 0) break;
    }
  }
  return error == 0 ? std::string() : std::strerror(error);
}

// Whether the last failure was of the connection rather than an answer of the scheduler.
bool ConnectionFailed(http_t* http) {
  if (http == nullptr || httpError(http) != 0) return true;
  const ipp_status_t status = cupsLastError();
  return status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_INTERNAL;
}

// The scheduler asked who the user is, and no password was given (the program gives none).
bool WantsPassword(http_t* http) {
  const ipp_status_t status = cupsLastError();
  if (status == IPP_STATUS_ERROR_NOT_AUTHENTICATED || status == IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED) return true;
  if (http == nullptr) return false;
  const http_status_t answer = httpGetStatus(http);
  return answer == HTTP_STATUS_UNAUTHORIZED || answer == HTTP_STATUS_CUPS_AUTHORIZATION_CANCELED;
}

}  // namespace

// libcups, reading the 426, reconnects with TLS itself; where it did not, a connection of its
// own, upgraded to TLS at once (HTTP Upgrade, as libcups does), within the time left.
bool CupsScheduler::UpgradeToTls() {
  if (http_ == nullptr) return false;
  if (httpIsEncrypted(http_)) return true;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now());
  if (left.count() <= 0) return false;
  const std::string host = host_;
  const std::string printer = printer_;
  const bool connected = ConnectTo(host, port_, HTTP_ENCRYPTION_REQUIRED, left);
  printer_ = printer;
  return connected && httpIsEncrypted(http_);
}

bool CupsScheduler::Connect(std::chrono::milliseconds limit) {
  printer_.clear();
  return ConnectTo(cupsServer(), ippPort(), cupsEncryption(), limit);
}

bool CupsScheduler::ConnectToPrinter(const std::string& host, int port, bool tls, std::chrono::milliseconds limit) {
  const bool bracketed = host.find(':') != std::string::npos;
  printer_ = (bracketed ? "[" + host + "]" : host) + ":" + std::to_string(port);
  return ConnectTo(host, port, tls ? HTTP_ENCRYPTION_ALWAYS : HTTP_ENCRYPTION_IF_REQUESTED, limit);
}

bool CupsScheduler::ConnectTo(const std::string& host, int port, http_encryption_t encryption,
                              std::chrono::milliseconds limit) {
  Disconnect();
  cupsSetPasswordCB2(&NoPassword, nullptr);
  host_ = host;
  port_ = port;
  deadline_ = Clock::now() + limit;
  timedOut_ = false;
  const int msec = static_cast<int>(std::max<std::chrono::milliseconds::rep>(1, limit.count()));
  http_ = httpConnect2(host.c_str(), port, nullptr, AF_UNSPEC, encryption, 1, msec, nullptr);
  if (http_ == nullptr) return false;
  httpSetTimeout(http_, WaitFor(limit), &CupsScheduler::KeepWaiting, this);
  return true;
}

void CupsScheduler::Extend(std::chrono::milliseconds limit) {
  deadline_ = Clock::now() + limit;
  if (http_ != nullptr) httpSetTimeout(http_, WaitFor(limit), &CupsScheduler::KeepWaiting, this);
}

void CupsScheduler::SetUpHelperThread() { cupsSetPasswordCB2(&NoPassword, nullptr); }

// The server and its port as the environment names them are read first: "/" leaves the port
// as it is, and the server comes back as it was.
CupsScheduler::WithoutDefaultServer::WithoutDefaultServer() : server_(cupsServer()) {
  cupsSetServer("/");  // a socket that is no socket: a connection of the thread's own fails at once
}

CupsScheduler::WithoutDefaultServer::~WithoutDefaultServer() { cupsSetServer(server_.c_str()); }

void CupsScheduler::Disconnect() {
  if (http_ != nullptr) httpClose(http_);
  http_ = nullptr;
}

std::string CupsScheduler::Name() {
  const std::string server = cupsServer();
  if (server.empty() || server.front() == '/') return server;
  return server + ":" + std::to_string(ippPort());
}

std::string CupsScheduler::Label() const { return printer_.empty() ? "scheduler " + Name() : "printer " + printer_; }

SchedulerError CupsScheduler::Error() {
  using Kind = SchedulerError::Kind;
  const std::string scheduler = Label();
  if (timedOut_) return {Kind::Broken, scheduler + ": no answer in time"};  // libcups then reports errno, often "Success"
  const char* said = cupsLastErrorString();
  const std::string libcups = said != nullptr ? said : "";
  if (WantsPassword(http_)) return {Kind::Password, libcups};
  if (!ConnectionFailed(http_)) return {Kind::Answered, libcups};
  const std::string probe = ProbeReason(host_, port_);
  if (!probe.empty()) return {Kind::Unreachable, scheduler + " not reachable: " + probe};
  if (http_ == nullptr) return {Kind::Unreachable, scheduler + " not reachable: " + libcups};
  return {Kind::Broken, scheduler + ": " + (httpError(http_) != 0 ? std::strerror(httpError(http_)) : libcups)};
}

// libcups asks after each wait that brought nothing whether to go on: only while the deadline
// is ahead, and then for the time left at most.
int CupsScheduler::KeepWaiting(http_t* http, void* self) {
  auto* scheduler = static_cast<CupsScheduler*>(self);
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(scheduler->deadline_ - Clock::now());
  scheduler->timedOut_ = left.count() <= 0;
  if (scheduler->timedOut_) return 0;
  httpSetTimeout(http, WaitFor(left), &CupsScheduler::KeepWaiting, self);  // the next wait ends at the deadline
  return 1;
}

}  // namespace envelope::platform
