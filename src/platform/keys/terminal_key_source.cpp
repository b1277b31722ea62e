#include "platform/keys/terminal_key_source.hpp"

#include <termios.h>

#include <chrono>
#include <deque>
#include <string>

#include "platform/keys/input_wait.hpp"
#include "platform/keys/key_decoder.hpp"

namespace envelope::platform {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::size_t kReadChunk = 4096;
// How much a drain before Ctrl-Break or a discard reads at most, so that a flood of input
// cannot keep it going.
constexpr int kMaxDrainReads = 16;

class TerminalKeySource final : public KeySource {
 public:
  TerminalKeySource(int fd, std::function<void()> onRepaint, SignalChannel signals,
                    std::function<std::vector<KeySequence>()> table)
      : fd_(fd), onRepaint_(std::move(onRepaint)), signals_(std::move(signals)),
        decoder_(std::move(table)) {}

  KeyEvent Next() override {
    for (;;) {
      if (const auto event = Take()) return *event;
      if (ended_) return KeyEvent::Named(Key::EndOfInput);
      Wait(decoder_.HasPartial() ? TimeLeft() : milliseconds(-1));
    }
  }

  bool KeyWaiting() override {
    if (Peek()) return true;
    if (ended_) return false;
    Wait(milliseconds(0));
    return Peek();
  }

  void DiscardWaiting() override {
    tcflush(fd_, TCIFLUSH);
    Drain();
    const SignalEvents events = signals_.takeEvents();  // a pending Ctrl-Break goes too
    if (events.resized || events.continued) onRepaint_();
    decoder_.Clear();
    queue_.clear();
  }

  bool IsConsole() const override { return true; }

 private:
  std::optional<KeyEvent> Take() {
    if (queue_.empty()) return decoder_.Next();
    const KeyEvent event = queue_.front();
    queue_.pop_front();
    return event;
  }

  // Whether an event is ready, moving it out of the decoder so it keeps its place.
  bool Peek() {
    if (!queue_.empty()) return true;
    if (const auto event = decoder_.Next()) {
      queue_.push_back(*event);
      return true;
    }
    return false;
  }

  milliseconds TimeLeft() const {
    const auto left = std::chrono::ceil<milliseconds>(partialDeadline_ - Clock::now());
    return left.count() > 0 ? left : milliseconds(0);
  }

  void Wait(milliseconds timeout) {
    const InputReady ready = WaitForInput(fd_, signals_.eventFd(), timeout);
    // Bytes coming after the held ones' time ran out do not continue them.
    if (decoder_.HasPartial() && TimeLeft().count() == 0) decoder_.Timeout();
    if (ready.input) Read(ready.hangup);
    if (ready.signals) HandleSignals();
  }

  void Read(bool hangup) {
    std::string bytes;
    const ReadResult result = ReadAvailable(fd_, bytes, kReadChunk);
    if (result == ReadResult::Data) {
      decoder_.Feed(bytes);
      partialDeadline_ = Clock::now() + kEscapeTimeout;
    } else if (result == ReadResult::End || hangup) {
      decoder_.Timeout();  // what was held is all there will be
      ended_ = true;
    }
  }

  // Reads whatever the terminal already has.
  void Drain() {
    for (int i = 0; i < kMaxDrainReads && !ended_; ++i) {
      const InputReady ready = WaitForInput(fd_, -1, milliseconds(0));
      if (!ready.input) break;
      Read(ready.hangup);
    }
  }

  void HandleSignals() {
    const SignalEvents events = signals_.takeEvents();
    if (events.resized || events.continued) onRepaint_();
    if (events.ctrlBreaks <= 0) return;
    // Keys typed before the break come before it.
    Drain();
    decoder_.Timeout();
    while (const auto event = decoder_.Next()) queue_.push_back(*event);
    for (int i = 0; i < events.ctrlBreaks; ++i) queue_.push_back(KeyEvent::Named(Key::CtrlBreak));
  }

  const int fd_;
  const std::function<void()> onRepaint_;
  const SignalChannel signals_;
  KeyDecoder decoder_;
  std::deque<KeyEvent> queue_;  // events out of the decoder and Ctrl-Breaks, in order
  Clock::time_point partialDeadline_{};
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<KeySource> MakeTerminalKeySource(int terminalFd, std::function<void()> onRepaint,
                                                 SignalChannel signals,
                                                 std::vector<KeySequence> table) {
  return std::make_unique<TerminalKeySource>(
      terminalFd, std::move(onRepaint), std::move(signals),
      [table = std::move(table)]() mutable { return std::move(table); });
}

std::unique_ptr<KeySource> MakeTerminalKeySource(int terminalFd, std::function<void()> onRepaint) {
  // The terminal's key table is read when the first key comes, not before the first screen.
  return std::make_unique<TerminalKeySource>(terminalFd, std::move(onRepaint), ProcessSignalChannel(),
                                             [] { return TerminalKeySequences(); });
}

}  // namespace envelope::platform
