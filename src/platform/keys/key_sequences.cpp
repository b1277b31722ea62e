#include "platform/keys/key_sequences.hpp"

namespace envelope::platform {

using namespace modifier;

std::vector<KeySequence> BuiltInKeySequences() {
  return {
      // Control bytes that are not their own character key.
      {std::string(1, '\0'), KeyEvent::Named(Key::Ctrl2)},
      {"\x7f", KeyEvent::Char(8)},
      {"\x08", KeyEvent::Char(127)},
      // rxvt: Shift-arrows as CSI a..d, Ctrl-arrows as SS3 a..d.
      {"\x1b[a", KeyEvent::Named(Key::Up, kShift)},
      {"\x1b[b", KeyEvent::Named(Key::Down, kShift)},
      {"\x1b[c", KeyEvent::Named(Key::Right, kShift)},
      {"\x1b[d", KeyEvent::Named(Key::Left, kShift)},
      {"\x1bOa", KeyEvent::Named(Key::Up, kCtrl)},
      {"\x1bOb", KeyEvent::Named(Key::Down, kCtrl)},
      {"\x1bOc", KeyEvent::Named(Key::Right, kCtrl)},
      {"\x1bOd", KeyEvent::Named(Key::Left, kCtrl)},
      // Linux console: F1..F5.
      {"\x1b[[A", KeyEvent::Fn(1)},
      {"\x1b[[B", KeyEvent::Fn(2)},
      {"\x1b[[C", KeyEvent::Fn(3)},
      {"\x1b[[D", KeyEvent::Fn(4)},
      {"\x1b[[E", KeyEvent::Fn(5)},
      // The numeric keypad in application mode: the characters its keys stand for.
      {"\x1bOM", KeyEvent::Char('\r')},
      {"\x1bOX", KeyEvent::Char('=')},
      {"\x1bOj", KeyEvent::Char('*')},
      {"\x1bOk", KeyEvent::Char('+')},
      {"\x1bOl", KeyEvent::Char(',')},
      {"\x1bOm", KeyEvent::Char('-')},
      {"\x1bOn", KeyEvent::Char('.')},
      {"\x1bOo", KeyEvent::Char('/')},
      {"\x1bOp", KeyEvent::Char('0')},
      {"\x1bOq", KeyEvent::Char('1')},
      {"\x1bOr", KeyEvent::Char('2')},
      {"\x1bOs", KeyEvent::Char('3')},
      {"\x1bOt", KeyEvent::Char('4')},
      {"\x1bOu", KeyEvent::Char('5')},
      {"\x1bOv", KeyEvent::Char('6')},
      {"\x1bOw", KeyEvent::Char('7')},
      {"\x1bOx", KeyEvent::Char('8')},
      {"\x1bOy", KeyEvent::Char('9')},
  };
}

}  // namespace envelope::platform
