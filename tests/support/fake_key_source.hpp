// A keyboard queue for tests: a scripted list of key events, all of them already waiting.
#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

#include "platform/keys/key_source.hpp"

namespace envelope::test {

using platform::Key;
using platform::KeyEvent;
namespace mod = platform::modifier;

// A script item: a run of character keys, or one key event.
using KeyItem = std::variant<std::string, KeyEvent>;

inline std::vector<KeyEvent> Script(std::initializer_list<KeyItem> items) {
  std::vector<KeyEvent> events;
  for (const auto& item : items) {
    if (const auto* text = std::get_if<std::string>(&item)) {
      for (char c : *text) events.push_back(KeyEvent::Char(static_cast<std::uint8_t>(c)));
    } else {
      events.push_back(std::get<KeyEvent>(item));
    }
  }
  return events;
}

inline const KeyEvent kEnter = KeyEvent::Char(13);
inline const KeyEvent kEsc = KeyEvent::Char(27);
inline const KeyEvent kBackspace = KeyEvent::Char(8);
inline const KeyEvent kTab = KeyEvent::Char(9);
inline const KeyEvent kLeft = KeyEvent::Named(Key::Left);
inline const KeyEvent kRight = KeyEvent::Named(Key::Right);
inline const KeyEvent kUp = KeyEvent::Named(Key::Up);
inline const KeyEvent kHome = KeyEvent::Named(Key::Home);
inline const KeyEvent kEnd = KeyEvent::Named(Key::End);
inline const KeyEvent kInsert = KeyEvent::Named(Key::Insert);
inline const KeyEvent kDelete = KeyEvent::Named(Key::Delete);
inline const KeyEvent kCtrlLeft = KeyEvent::Named(Key::Left, mod::kCtrl);
inline const KeyEvent kCtrlRight = KeyEvent::Named(Key::Right, mod::kCtrl);
inline const KeyEvent kCtrlEnd = KeyEvent::Named(Key::End, mod::kCtrl);
inline const KeyEvent kF1 = KeyEvent::Fn(1);
inline const KeyEvent kAltA{Key::Alt, 'a', 0};
inline KeyEvent Ctrl(char letter) { return KeyEvent::Char(static_cast<std::uint8_t>(letter - 'A' + 1)); }

class FakeKeySource : public platform::KeySource {
 public:
  explicit FakeKeySource(std::vector<KeyEvent> events, bool console = true)
      : events_(events.begin(), events.end()), console_(console) {}

  KeyEvent Next() override {
    if (beforeNext) beforeNext();
    if (events_.empty()) return KeyEvent::Named(Key::EndOfInput);
    KeyEvent e = events_.front();
    events_.pop_front();
    ++taken;
    return e;
  }
  bool KeyWaiting() override { return waiting && !events_.empty(); }
  void DiscardWaiting() override {
    ++discards;
    events_.clear();
  }
  bool IsConsole() const override { return console_; }

  void Push(std::vector<KeyEvent> more) { events_.insert(events_.end(), more.begin(), more.end()); }

  std::function<void()> beforeNext;  // runs as each key is asked for
  bool waiting = true;               // whether queued keys count as already typed
  int taken = 0;
  int discards = 0;

 private:
  std::deque<KeyEvent> events_;
  bool console_;
};

}  // namespace envelope::test
