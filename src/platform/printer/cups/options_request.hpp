// A queue's options asked for on a thread of its own while the caller does something that takes
// about as long (draws the envelope): the request's round trips to the scheduler pass in the
// meantime. The scheduler's connection is the request's until Wait returns; the caller touches
// neither it nor the scheduler object before then.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <thread>

#include "platform/printer/cups/cups_queue.hpp"
#include "platform/printer/cups/cups_scheduler.hpp"

namespace envelope::platform {

class OptionsRequest {
 public:
  OptionsRequest(CupsScheduler& scheduler, std::string queue);
  OptionsRequest(const OptionsRequest&) = delete;
  OptionsRequest& operator=(const OptionsRequest&) = delete;
  ~OptionsRequest() = default;  // the thread is joined

  // The queue's options once the scheduler has answered, or nullopt with `error` saying why.
  std::optional<CupsOptions> Wait(SchedulerError& error);

 private:
  void Ask(CupsScheduler& scheduler) noexcept;

  std::string queue_;
  std::optional<CupsOptions> options_;
  SchedulerError error_;
  std::exception_ptr failure_;  // what the request threw, thrown again by Wait
  std::jthread thread_;         // last: started once what it fills is in place, joined before that goes
};

}  // namespace envelope::platform
