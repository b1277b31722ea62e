#include "platform/printer/spooling/cups_scheduler.hpp"

#include <algorithm>

namespace envelope::platform {
namespace {

using Clock = std::chrono::steady_clock;

// How often a wait on the scheduler looks at its deadline.
constexpr double kWaitSlice = 0.1;  // seconds

// libcups' own answer to a scheduler that wants a password is a prompt on the terminal, which
// is this program's screen: the program never gives one, and the request is refused.
const char* NoPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

}  // namespace

bool CupsScheduler::Connect(std::chrono::milliseconds limit) {
  Disconnect();
  cupsSetPasswordCB2(&NoPassword, nullptr);
  deadline_ = Clock::now() + limit;
  timedOut_ = false;
  const int msec = static_cast<int>(std::max<std::chrono::milliseconds::rep>(1, limit.count()));
  http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, msec, nullptr);
  if (http_ == nullptr) return false;
  httpSetTimeout(http_, kWaitSlice, &CupsScheduler::KeepWaiting, this);
  return true;
}

void CupsScheduler::Extend(std::chrono::milliseconds limit) { deadline_ = Clock::now() + limit; }

void CupsScheduler::Disconnect() {
  if (http_ != nullptr) httpClose(http_);
  http_ = nullptr;
}

std::string CupsScheduler::Name() {
  const std::string server = cupsServer();
  if (server.empty() || server.front() == '/') return server;
  return server + ":" + std::to_string(ippPort());
}

std::string CupsScheduler::Error() const {
  if (timedOut_) return "no answer in time";  // libcups then reports errno, often "Success"
  const char* reason = cupsLastErrorString();
  return reason != nullptr ? reason : "";
}

// libcups asks after each slice of a wait whether to go on.
int CupsScheduler::KeepWaiting(http_t*, void* self) {
  auto* scheduler = static_cast<CupsScheduler*>(self);
  scheduler->timedOut_ = Clock::now() >= scheduler->deadline_;
  return scheduler->timedOut_ ? 0 : 1;
}

}  // namespace envelope::platform
