// The one line of progress on standard error while envelopes print, when it is a terminal:
// "envelope 12 of 40, Anna Müller, 3.1/s, 9 s left", rewritten in place at most ten times a
// second. Not a terminal: nothing.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace envelope::merge {

class ProgressLine {
 public:
  ProgressLine(bool shown, std::size_t total);
  // Envelope `number` (from 1) is about to print.
  void Show(std::size_t number, const std::string& name, std::size_t completed);
  // Envelope `number` waits: "envelope 12 of 40, Anna Müller: NOTE", written at once.
  void ShowWaiting(std::size_t number, const std::string& name, const std::string& note);
  // Takes the line off again before anything else is written.
  void Clear();
  bool Shown() const { return shown_; }

 private:
  using Clock = std::chrono::steady_clock;
  bool shown_;
  bool onScreen_ = false;
  std::size_t total_;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_{};
};

// The text of the line, for a rate of envelopes per second (0: not known yet).
std::string ProgressText(std::size_t number, std::size_t total, const std::string& name, double rate);

}  // namespace envelope::merge
