#include "merge/run/full_queue_wait.hpp"

#include <poll.h>

#include <algorithm>
#include <cerrno>

namespace envelope::merge {
namespace {

constexpr FullQueueWait::Seconds kLongestPause{30};

}  // namespace

bool FullQueueWait::Wait() {
  const auto now = Clock::now();
  if (!since_) since_ = now;
  auto until = now + pause_;
  if (limit_) {
    const auto end = *since_ + *limit_;
    if (now >= end) return false;
    until = std::min(until, end);
  }
  pause_ = std::min(pause_ * 2, kLongestPause);
  // The stop's descriptor or the pause's end, whichever comes first.
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() <= 0) return true;
    pollfd stop{stop_, POLLIN, 0};
    const int ready = ::poll(&stop, 1, static_cast<int>(left.count()));
    if (ready > 0) {
      stopped_ = true;
      return false;
    }
    if (ready < 0 && errno != EINTR) return true;
  }
}

void FullQueueWait::Reset() {
  since_.reset();
  pause_ = Seconds(1);
}

FullQueueWait::Seconds FullQueueWait::Waited() const {
  return since_ ? std::chrono::duration_cast<Seconds>(Clock::now() - *since_) : Seconds(0);
}

}  // namespace envelope::merge
