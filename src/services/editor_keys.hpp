// What each key does in the line editor: the key table as data.
#pragma once

#include <cstdint>

#include "platform/keys/key_event.hpp"

namespace envelope {

enum class EditAction : std::uint8_t {
  Type,          // a printable key: goes into the pending group
  Enter,
  Backspace,
  Delete,
  Left,
  Right,
  Home,
  End,
  WordLeft,
  WordRight,
  EraseToEnd,
  EraseAll,
  Tab,
  ToggleInsert,
  ToggleLabels,
  Nothing,       // does nothing, but ends insert mode (Ctrl-J)
  Break,
  Bell,
  Ignore,        // no bell, nothing
  EndOfInput,
};

enum class ModeAfter : std::uint8_t { Kept, Off, Toggled };

struct EditBinding {
  EditAction action;
  ModeAfter mode;
};

// The binding of one key event.
EditBinding BindingFor(const platform::KeyEvent& key);

}  // namespace envelope
