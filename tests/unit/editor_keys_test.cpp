#include "services/editor_keys.hpp"

#include <gtest/gtest.h>

#include "fake_key_source.hpp"

namespace envelope {
namespace {

using namespace envelope::test;

struct BindingCase {
  const char* name;
  KeyEvent key;
  EditAction action;
  ModeAfter mode;
};

// Every row of the line editor's key table, with the way each key arrives.
const BindingCase kBindings[] = {
    {"letter", KeyEvent::Char('a'), EditAction::Type, ModeAfter::Kept},
    {"blank", KeyEvent::Char(' '), EditAction::Type, ModeAfter::Kept},
    {"code 127 (Ctrl-Backspace)", KeyEvent::Char(127), EditAction::Type, ModeAfter::Kept},
    {"code 255", KeyEvent::Char(255), EditAction::Type, ModeAfter::Kept},
    {"Ctrl-A", Ctrl('A'), EditAction::Type, ModeAfter::Kept},
    {"Ctrl-D", Ctrl('D'), EditAction::Type, ModeAfter::Kept},
    {"Ctrl-O", Ctrl('O'), EditAction::Type, ModeAfter::Kept},
    {"Ctrl-P", Ctrl('P'), EditAction::Type, ModeAfter::Kept},
    {"Ctrl-Q", Ctrl('Q'), EditAction::Type, ModeAfter::Kept},
    {"Ctrl-S", Ctrl('S'), EditAction::Type, ModeAfter::Kept},
    {"Ctrl-V", Ctrl('V'), EditAction::Type, ModeAfter::Kept},
    {"Ctrl-W", Ctrl('W'), EditAction::Type, ModeAfter::Kept},
    {"Ctrl-X", Ctrl('X'), EditAction::Type, ModeAfter::Kept},
    {"Ctrl-Y", Ctrl('Y'), EditAction::Type, ModeAfter::Kept},
    {"Ctrl-Z", Ctrl('Z'), EditAction::Type, ModeAfter::Kept},
    {"Enter", kEnter, EditAction::Enter, ModeAfter::Off},
    {"Backspace", kBackspace, EditAction::Backspace, ModeAfter::Kept},
    {"Delete", kDelete, EditAction::Delete, ModeAfter::Kept},
    {"Left", kLeft, EditAction::Left, ModeAfter::Off},
    {"Ctrl-]", KeyEvent::Char(29), EditAction::Left, ModeAfter::Off},
    {"Right", kRight, EditAction::Right, ModeAfter::Off},
    {"Ctrl-backslash", KeyEvent::Char(28), EditAction::Right, ModeAfter::Off},
    {"Home", kHome, EditAction::Home, ModeAfter::Off},
    {"Ctrl-K", Ctrl('K'), EditAction::Home, ModeAfter::Off},
    {"End", kEnd, EditAction::End, ModeAfter::Off},
    {"Ctrl-N", Ctrl('N'), EditAction::End, ModeAfter::Off},
    {"Ctrl-Left", kCtrlLeft, EditAction::WordLeft, ModeAfter::Off},
    {"Ctrl-B", Ctrl('B'), EditAction::WordLeft, ModeAfter::Off},
    {"Ctrl-Right", kCtrlRight, EditAction::WordRight, ModeAfter::Off},
    {"Ctrl-F", Ctrl('F'), EditAction::WordRight, ModeAfter::Off},
    {"Ctrl-End", kCtrlEnd, EditAction::EraseToEnd, ModeAfter::Off},
    {"Ctrl-E", Ctrl('E'), EditAction::EraseToEnd, ModeAfter::Off},
    {"Esc", kEsc, EditAction::EraseAll, ModeAfter::Off},
    {"Ctrl-U", Ctrl('U'), EditAction::EraseAll, ModeAfter::Off},
    {"Tab", kTab, EditAction::Tab, ModeAfter::Kept},
    {"Insert", kInsert, EditAction::ToggleInsert, ModeAfter::Toggled},
    {"Ctrl-R", Ctrl('R'), EditAction::ToggleInsert, ModeAfter::Toggled},
    {"Ctrl-T", Ctrl('T'), EditAction::ToggleLabels, ModeAfter::Kept},
    {"Ctrl-J", Ctrl('J'), EditAction::Nothing, ModeAfter::Off},
    {"Ctrl-C", Ctrl('C'), EditAction::Break, ModeAfter::Kept},
    {"Ctrl-Break", KeyEvent::Named(Key::CtrlBreak), EditAction::Break, ModeAfter::Kept},
    {"F1", kF1, EditAction::Ignore, ModeAfter::Kept},
    {"F12", KeyEvent::Fn(12), EditAction::Ignore, ModeAfter::Kept},
    {"Ctrl-G", Ctrl('G'), EditAction::Bell, ModeAfter::Kept},
    {"Ctrl-L", Ctrl('L'), EditAction::Bell, ModeAfter::Kept},
    {"Ctrl-^", KeyEvent::Char(30), EditAction::Bell, ModeAfter::Kept},
    {"Ctrl-_", KeyEvent::Char(31), EditAction::Bell, ModeAfter::Kept},
    {"Up", kUp, EditAction::Bell, ModeAfter::Kept},
    {"Down", KeyEvent::Named(Key::Down), EditAction::Bell, ModeAfter::Kept},
    {"Ctrl-Home", KeyEvent::Named(Key::Home, mod::kCtrl), EditAction::Bell, ModeAfter::Kept},
    {"Ctrl-PgDn", KeyEvent::Named(Key::PageDown, mod::kCtrl), EditAction::Bell, ModeAfter::Kept},
    {"PgUp", KeyEvent::Named(Key::PageUp), EditAction::Bell, ModeAfter::Kept},
    {"PgDn", KeyEvent::Named(Key::PageDown), EditAction::Bell, ModeAfter::Kept},
    {"Ctrl-PgUp", KeyEvent::Named(Key::PageUp, mod::kCtrl), EditAction::Bell, ModeAfter::Kept},
    {"Shift-Tab", KeyEvent::Named(Key::ShiftTab), EditAction::Bell, ModeAfter::Kept},
    {"Ctrl-2", KeyEvent::Named(Key::Ctrl2), EditAction::Bell, ModeAfter::Kept},
    {"Ctrl-PrtSc", KeyEvent::Named(Key::CtrlPrtSc), EditAction::Bell, ModeAfter::Kept},
    {"Alt-A", kAltA, EditAction::Bell, ModeAfter::Kept},
    {"Alt-7", KeyEvent{Key::Alt, '7', 0}, EditAction::Bell, ModeAfter::Kept},
    {"Alt-minus", KeyEvent{Key::Alt, '-', 0}, EditAction::Bell, ModeAfter::Kept},
    {"Alt-equals", KeyEvent{Key::Alt, '=', 0}, EditAction::Bell, ModeAfter::Kept},
    {"Shift-F5", KeyEvent::Fn(5, mod::kShift), EditAction::Bell, ModeAfter::Kept},
    {"Ctrl-F5", KeyEvent::Fn(5, mod::kCtrl), EditAction::Bell, ModeAfter::Kept},
    {"Alt-F12", KeyEvent::Fn(12, mod::kAlt), EditAction::Bell, ModeAfter::Kept},
    {"Alt-Backspace", KeyEvent{Key::Alt, 8, 0}, EditAction::Ignore, ModeAfter::Kept},
    {"Alt-Enter", KeyEvent{Key::Alt, 13, 0}, EditAction::Ignore, ModeAfter::Kept},
    {"Alt-comma", KeyEvent{Key::Alt, ',', 0}, EditAction::Ignore, ModeAfter::Kept},
    {"Alt-Left", KeyEvent::Named(Key::Left, mod::kAlt), EditAction::Ignore, ModeAfter::Kept},
    {"Ctrl-Up", KeyEvent::Named(Key::Up, mod::kCtrl), EditAction::Ignore, ModeAfter::Kept},
    {"broken sequence", KeyEvent::Named(Key::Skipped), EditAction::Ignore, ModeAfter::Kept},
    {"Shift-Home", KeyEvent::Named(Key::Home, mod::kShift), EditAction::Home, ModeAfter::Off},
    {"Shift-Insert", KeyEvent::Named(Key::Insert, mod::kShift), EditAction::ToggleInsert, ModeAfter::Toggled},
    {"Ctrl-Shift-Left", KeyEvent::Named(Key::Left, mod::kCtrl | mod::kShift), EditAction::WordLeft, ModeAfter::Off},
    {"end of input", KeyEvent::Named(Key::EndOfInput), EditAction::EndOfInput, ModeAfter::Kept},
};

TEST(EditorKeys, EveryRowOfTheKeyTable) {
  for (const auto& c : kBindings) {
    const EditBinding b = BindingFor(c.key);
    EXPECT_EQ(b.action, c.action) << c.name;
    EXPECT_EQ(b.mode, c.mode) << c.name;
  }
}

}  // namespace
}  // namespace envelope
