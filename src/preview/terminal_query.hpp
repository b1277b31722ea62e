// Asks the controlling terminal a question and reads its answer, waiting a bounded time: the
// terminal is opened as /dev/tty, put in non-canonical mode without echo for the exchange and
// given its modes back afterwards.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace envelope::preview {

inline constexpr std::chrono::milliseconds kAnswerWait{100};

// What came back before `done` said the answer is complete or `wait` ran out; empty without a
// terminal.
std::string AskTerminal(std::string_view query, const std::function<bool(std::string_view)>& done,
                        std::chrono::milliseconds wait = kAnswerWait);

}  // namespace envelope::preview
