// Asks the controlling terminal a question and reads its answer, waiting a bounded time: the
// terminal is opened as /dev/tty, put in non-canonical mode without echo for the exchange and
// given its modes back afterwards, also when a signal (Ctrl-C, a kill) ends the program during
// it. What the terminal sends beyond the answer is discarded, so that nothing of it reaches the
// shell after the program.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace envelope::preview {

// Long enough for an answer over a slow link; a terminal that answers at once costs no wait.
inline constexpr std::chrono::milliseconds kAnswerWait{2000};

// What came back before `done` said the answer is complete or `wait` ran out; empty without a
// terminal.
std::string AskTerminal(std::string_view query, const std::function<bool(std::string_view)>& done,
                        std::chrono::milliseconds wait = kAnswerWait);

// Where the terminal was asked: drops what it has sent since (answers nobody waits for any
// more), so that none of it is read by the shell as typed. Nothing where it was not asked.
void DiscardLateAnswers();

}  // namespace envelope::preview
