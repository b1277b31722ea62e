#include "services/editor_keys.hpp"

#include <array>

namespace envelope {
namespace {

using platform::Key;
using platform::KeyEvent;
namespace mod = platform::modifier;

constexpr EditBinding kType{EditAction::Type, ModeAfter::Kept};
constexpr EditBinding kBell{EditAction::Bell, ModeAfter::Kept};
constexpr EditBinding kIgnore{EditAction::Ignore, ModeAfter::Kept};

struct CharacterRow {
  std::uint8_t code;
  EditBinding binding;
};

// Control characters; every code from 32 up (127 included) is typed.
constexpr CharacterRow kControlRows[] = {
    {1, kType},  {4, kType},  {15, kType}, {16, kType}, {17, kType}, {19, kType},
    {22, kType}, {23, kType}, {24, kType}, {25, kType}, {26, kType},
    {13, {EditAction::Enter, ModeAfter::Off}},
    {8, {EditAction::Backspace, ModeAfter::Kept}},
    {29, {EditAction::Left, ModeAfter::Off}},        // Ctrl-]
    {28, {EditAction::Right, ModeAfter::Off}},       // Ctrl-backslash
    {11, {EditAction::Home, ModeAfter::Off}},        // Ctrl-K
    {14, {EditAction::End, ModeAfter::Off}},         // Ctrl-N
    {2, {EditAction::WordLeft, ModeAfter::Off}},     // Ctrl-B
    {6, {EditAction::WordRight, ModeAfter::Off}},    // Ctrl-F
    {5, {EditAction::EraseToEnd, ModeAfter::Off}},   // Ctrl-E
    {27, {EditAction::EraseAll, ModeAfter::Off}},    // Esc
    {21, {EditAction::EraseAll, ModeAfter::Off}},    // Ctrl-U
    {9, {EditAction::Tab, ModeAfter::Kept}},
    {18, {EditAction::ToggleInsert, ModeAfter::Toggled}},  // Ctrl-R
    {20, {EditAction::ToggleLabels, ModeAfter::Kept}},     // Ctrl-T
    {10, {EditAction::Nothing, ModeAfter::Off}},           // Ctrl-J, Ctrl-Enter
    {3, {EditAction::Break, ModeAfter::Kept}},             // Ctrl-C
    {7, kBell},  {12, kBell}, {30, kBell}, {31, kBell},    // Ctrl-G, Ctrl-L, Ctrl-^, Ctrl-_
};

constexpr std::array<EditBinding, 256> MakeCharacterTable() {
  std::array<EditBinding, 256> table{};
  for (auto& b : table) b = kIgnore;
  for (int code = 32; code < 256; ++code) table[code] = kType;
  for (const auto& row : kControlRows) table[row.code] = row.binding;
  return table;
}

constexpr auto kCharacterTable = MakeCharacterTable();

// Keys without a character, by their Ctrl and Alt modifiers (Shift does not change these keys
// on the PC).

struct NamedRow {
  Key key;
  std::uint8_t modifiers;
  EditBinding binding;
};

constexpr NamedRow kNamedRows[] = {
    {Key::Left, mod::kNone, {EditAction::Left, ModeAfter::Off}},
    {Key::Right, mod::kNone, {EditAction::Right, ModeAfter::Off}},
    {Key::Home, mod::kNone, {EditAction::Home, ModeAfter::Off}},
    {Key::End, mod::kNone, {EditAction::End, ModeAfter::Off}},
    {Key::Left, mod::kCtrl, {EditAction::WordLeft, ModeAfter::Off}},
    {Key::Right, mod::kCtrl, {EditAction::WordRight, ModeAfter::Off}},
    {Key::End, mod::kCtrl, {EditAction::EraseToEnd, ModeAfter::Off}},
    {Key::Insert, mod::kNone, {EditAction::ToggleInsert, ModeAfter::Toggled}},
    {Key::Delete, mod::kNone, {EditAction::Delete, ModeAfter::Kept}},
    {Key::Up, mod::kNone, kBell},
    {Key::Down, mod::kNone, kBell},
    {Key::PageUp, mod::kNone, kBell},
    {Key::PageDown, mod::kNone, kBell},
    {Key::Home, mod::kCtrl, kBell},
    {Key::PageUp, mod::kCtrl, kBell},
    {Key::PageDown, mod::kCtrl, kBell},
    {Key::ShiftTab, mod::kNone, kBell},
    {Key::Ctrl2, mod::kNone, kBell},
    {Key::CtrlPrtSc, mod::kNone, kBell},
    {Key::Unmappable, mod::kNone, kBell},
    {Key::CtrlBreak, mod::kNone, {EditAction::Break, ModeAfter::Kept}},
    {Key::EndOfInput, mod::kNone, {EditAction::EndOfInput, ModeAfter::Kept}},
};

bool IsAltBellCharacter(std::uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '=';
}

}  // namespace

EditBinding BindingFor(const KeyEvent& key) {
  switch (key.key) {
    case Key::Character:
      return kCharacterTable[key.code];
    case Key::Function:
      // F1-F12 alone are ignored; with Shift, Ctrl or Alt they ring the bell.
      return key.modifiers == mod::kNone ? kIgnore : kBell;
    case Key::Alt:
      return IsAltBellCharacter(key.code) ? kBell : kIgnore;
    default:
      break;
  }
  const std::uint8_t withoutShift = key.modifiers & static_cast<std::uint8_t>(~mod::kShift);
  for (const auto& row : kNamedRows) {
    if (row.key == key.key && row.modifiers == withoutShift) return row.binding;
  }
  return kIgnore;  // a skipped key
}

}  // namespace envelope
