// How long the printer ports wait for a printer, a network printer and a CUPS scheduler before
// they give up: the same bounds for every port, and for the tests that shorten them.
#pragma once

#include <chrono>

namespace envelope::platform {

// A printer that accepts no byte for this long is not ready.
inline constexpr std::chrono::milliseconds kNotReadyTimeout{60'000};
// A network printer that does not take the connection in this time is unavailable.
inline constexpr std::chrono::milliseconds kConnectTimeout{10'000};
// At close, how long a network printer is given to hang up after the job.
inline constexpr std::chrono::milliseconds kCloseDrainTimeout{2'000};
// A CUPS scheduler that does not answer in this time (connect and every request) is unavailable.
inline constexpr std::chrono::milliseconds kSchedulerTimeout{4'000};

struct PrinterPortTimeouts {
  std::chrono::milliseconds notReady = kNotReadyTimeout;
  std::chrono::milliseconds connect = kConnectTimeout;
  std::chrono::milliseconds closeDrain = kCloseDrainTimeout;
  std::chrono::milliseconds scheduler = kSchedulerTimeout;
};

}  // namespace envelope::platform
