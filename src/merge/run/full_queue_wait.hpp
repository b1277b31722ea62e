// A print queue that takes no more jobs for now ("Too many active jobs.": the scheduler's
// MaxJobs) holds up the book, it does not end it: the envelope is tried again after a pause
// that grows from 1 s to 30 s, for as long as the scheduler answers, or at most the time
// --full-queue-wait gives; a stop asked for (Ctrl-C) ends the wait at once.
#pragma once

#include <chrono>
#include <optional>

namespace envelope::merge {

class FullQueueWait {
 public:
  using Seconds = std::chrono::seconds;

  // `limit`: the most waited for one envelope (none: no end); `stopDescriptor` becomes
  // readable when a stop is asked for.
  FullQueueWait(std::optional<Seconds> limit, int stopDescriptor) : limit_(limit), stop_(stopDescriptor) {}

  // Waits before the envelope's next try. False, without waiting, once the limit is reached;
  // false as soon as a stop is asked for (Stopped() then says so).
  bool Wait();
  // The envelope went through (or the run moves on): the next full queue starts a new wait.
  void Reset();

  // How long this envelope has waited so far.
  Seconds Waited() const;
  bool Stopped() const { return stopped_; }

 private:
  using Clock = std::chrono::steady_clock;

  std::optional<Seconds> limit_;
  int stop_;
  std::optional<Clock::time_point> since_;  // the envelope's first wait
  Seconds pause_{1};
  bool stopped_ = false;
};

}  // namespace envelope::merge
