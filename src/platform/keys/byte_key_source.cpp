/*
 * Turns redirected input into key events through one queue that bytes and Ctrl-Breaks share.
 * Next() and KeyWaiting() fill it through Wait(), the first blocking, the second only looking. End
 * of input is a flag rather than a queued event, so queued keys are still delivered before it is
 * reported.
 */
#include "platform/keys/byte_key_source.hpp"

#include <chrono>
#include <deque>
#include <string>

#include "platform/keys/input_wait.hpp"

namespace envelope::platform {
namespace {

using std::chrono::milliseconds;

constexpr std::size_t kReadChunk = 4096;

class ByteKeySource final : public KeySource {
 public:
  ByteKeySource(int fd, std::function<void()> onRepaint, SignalChannel signals)
      : fd_(fd), onRepaint_(std::move(onRepaint)), signals_(std::move(signals)) {}

  KeyEvent Next() override {
    // A wait may end with nothing queued, as after a resize, so it is repeated until a key or the
    // end arrives.
    while (queue_.empty()) {
      if (ended_) return KeyEvent::Named(Key::EndOfInput);
      Wait(milliseconds(-1));
    }
    const KeyEvent event = queue_.front();
    queue_.pop_front();
    return event;
  }

  bool KeyWaiting() override {
    if (queue_.empty() && !ended_) Wait(milliseconds(0));
    return !queue_.empty();
  }

  void DiscardWaiting() override {
    queue_.clear();
    const SignalEvents events = signals_.takeEvents();
    // takeEvents has already taken the resize, so the repaint has to happen here or it would be
    // lost.
    if (events.resized || events.continued) onRepaint_();
  }

  bool IsConsole() const override { return false; }

 private:
  void Wait(milliseconds timeout) {
    const InputReady ready = WaitForInput(fd_, signals_.eventFd(), timeout);
    // Input goes before signals, which puts a Ctrl-Break behind the bytes read in the same pass.
    if (ready.input) Read(ready.hangup);
    if (ready.signals) HandleSignals();
  }

  void Read(bool hangup) {
    std::string bytes;
    const ReadResult result = ReadAvailable(fd_, bytes, kReadChunk);
    for (const char b : bytes) queue_.push_back(KeyEvent::Char(static_cast<std::uint8_t>(b)));
    // A hang-up with nothing to read also ends the input; otherwise poll would return at once each
    // time and Next() would spin.
    if (result == ReadResult::End || (result == ReadResult::Nothing && hangup)) ended_ = true;
  }

  void HandleSignals() {
    const SignalEvents events = signals_.takeEvents();
    if (events.resized || events.continued) onRepaint_();
    for (int i = 0; i < events.ctrlBreaks; ++i) queue_.push_back(KeyEvent::Named(Key::CtrlBreak));
  }

  const int fd_;
  const std::function<void()> onRepaint_;
  const SignalChannel signals_;
  std::deque<KeyEvent> queue_;
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<KeySource> MakeByteKeySource(int fd, std::function<void()> onRepaint,
                                             SignalChannel signals) {
  return std::make_unique<ByteKeySource>(fd, std::move(onRepaint), std::move(signals));
}

}  // namespace envelope::platform
