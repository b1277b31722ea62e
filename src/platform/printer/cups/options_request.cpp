#include "platform/printer/cups/options_request.hpp"

#include <system_error>
#include <utility>

namespace envelope::platform {

OptionsRequest::OptionsRequest(CupsScheduler& scheduler, std::string queue) : queue_(std::move(queue)) {
  try {
    thread_ = std::jthread([this, &scheduler] {
      CupsScheduler::SetUpHelperThread();
      Ask(scheduler);
    });
    // A new thread starts on its parent's processor, and would wait there while the envelope
    // is drawn: given the processor now, it sends its request before the drawing begins and
    // waits for the answer (without this its request went out 2.7 ms later, near the end of
    // the drawing).
    std::this_thread::yield();
  } catch (const std::system_error&) {
    Ask(scheduler);  // no thread to be had: asked now
  }
}

void OptionsRequest::Ask(CupsScheduler& scheduler) noexcept {
  try {
    options_ = DestinationOptions(scheduler, queue_, error_);
  } catch (...) {
    failure_ = std::current_exception();
  }
}

std::optional<CupsOptions> OptionsRequest::Wait(SchedulerError& error) {
  if (thread_.joinable()) thread_.join();
  if (failure_) std::rethrow_exception(failure_);
  error = error_;
  return std::move(options_);
}

}  // namespace envelope::platform
