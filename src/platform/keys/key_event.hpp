// One keyboard event: a character key with a code 1..255 (code page 437), or a key without a
// character. Modifiers matter only for keys without a character (Ctrl-A is the character 1).
#pragma once

#include <cstdint>

namespace envelope::platform {

enum class Key : std::uint8_t {
  Character,  // `code` holds the character code 1..255
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  Delete,
  Function,   // `code` holds the number 1..12
  Alt,        // Alt plus a character key; `code` holds that character (e.g. 'a', '1', '-', 8, 13)
  ShiftTab,
  Ctrl2,      // Ctrl-2 / Ctrl-@ (the terminal's NUL byte)
  CtrlPrtSc,
  CtrlBreak,  // stands for Ctrl-Break: SIGINT on a terminal
  Unmappable, // a typed character code page 437 does not have: rings the bell, types nothing
  Skipped,    // an unknown or broken sequence, or a key that does nothing
  EndOfInput, // the input is gone (end of file, hangup, read error)
};

namespace modifier {
inline constexpr std::uint8_t kNone = 0;
inline constexpr std::uint8_t kShift = 1;
inline constexpr std::uint8_t kAlt = 2;
inline constexpr std::uint8_t kCtrl = 4;
}  // namespace modifier

struct KeyEvent {
  Key key = Key::Skipped;
  std::uint8_t code = 0;       // character code, Alt's character, or the F-key number
  std::uint8_t modifiers = 0;  // modifier:: bits, for keys without a character

  static constexpr KeyEvent Char(std::uint8_t c) { return {Key::Character, c, 0}; }
  static constexpr KeyEvent Named(Key k, std::uint8_t mods = 0) { return {k, 0, mods}; }
  static constexpr KeyEvent Fn(std::uint8_t n, std::uint8_t mods = 0) { return {Key::Function, n, mods}; }
  friend constexpr bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

}  // namespace envelope::platform
