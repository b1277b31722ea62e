// The rows of the terminfo entry. Kept apart: the curses headers define many short macros.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <string>
#include <unordered_set>

#include "platform/keys/key_parameter_forms.hpp"
#include "platform/keys/key_sequences.hpp"
#include "platform/terminal/terminfo_entry.hpp"

#include <curses.h>
#include <term.h>

namespace envelope::platform {
namespace {

using namespace modifier;

struct Capability {
  const char* name;
  KeyEvent event;
};

constexpr std::array<Capability, 12> kPlainKeys = {{
    {"kcuu1", KeyEvent::Named(Key::Up)},       {"kcud1", KeyEvent::Named(Key::Down)},
    {"kcub1", KeyEvent::Named(Key::Left)},     {"kcuf1", KeyEvent::Named(Key::Right)},
    {"khome", KeyEvent::Named(Key::Home)},     {"kend", KeyEvent::Named(Key::End)},
    {"kpp", KeyEvent::Named(Key::PageUp)},     {"knp", KeyEvent::Named(Key::PageDown)},
    {"kich1", KeyEvent::Named(Key::Insert)},   {"kdch1", KeyEvent::Named(Key::Delete)},
    {"kcbt", KeyEvent::Named(Key::ShiftTab)},  {"kbs", KeyEvent::Char(8)},
}};

// Shift-Up and Shift-Down have names of their own (scroll back, scroll forward).
constexpr std::array<Capability, 2> kShiftedVertical = {{
    {"kri", KeyEvent::Named(Key::Up, kShift)},
    {"kind", KeyEvent::Named(Key::Down, kShift)},
}};

// The modified editing keys: the name alone is the Shift form, and the extended names add
// xterm's modifier parameter (kLFT5 = CSI 1;5D = Ctrl-Left).
constexpr std::array<Capability, 10> kModifiedKeys = {{
    {"kUP", KeyEvent::Named(Key::Up)},         {"kDN", KeyEvent::Named(Key::Down)},
    {"kLFT", KeyEvent::Named(Key::Left)},      {"kRIT", KeyEvent::Named(Key::Right)},
    {"kHOM", KeyEvent::Named(Key::Home)},      {"kEND", KeyEvent::Named(Key::End)},
    {"kPRV", KeyEvent::Named(Key::PageUp)},    {"kNXT", KeyEvent::Named(Key::PageDown)},
    {"kIC", KeyEvent::Named(Key::Insert)},     {"kDC", KeyEvent::Named(Key::Delete)},
}};

struct Suffix {
  const char* text;
  std::uint8_t modifiers;
};

constexpr std::array<Suffix, 6> kModifierSuffixes = {{
    {"", kShift},
    {"3", kAlt},
    {"4", kAlt | kShift},
    {"5", kCtrl},
    {"6", kCtrl | kShift},
    {"7", kCtrl | kAlt},
}};

// xterm's numbering of F-keys past 12: each group of twelve is F1-F12 with these modifiers.
constexpr std::array<std::uint8_t, 6> kFunctionGroups = {
    kNone, kShift, kCtrl, kCtrl | kShift, kAlt, kAlt | kShift};
constexpr int kLastFunctionKey = 63;

std::string StringCapability(const std::string& name) {
  const char* value = tigetstr(const_cast<char*>(name.c_str()));
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

void Add(std::vector<KeySequence>& rows, const std::string& name, KeyEvent event) {
  std::string bytes = StringCapability(name);
  if (!bytes.empty()) rows.push_back({std::move(bytes), event});
}

// Reads the rows from the entry now in force.
std::vector<KeySequence> ReadRows() {
  std::vector<KeySequence> rows;
  for (const auto& cap : kPlainKeys) Add(rows, cap.name, cap.event);
  for (const auto& cap : kShiftedVertical) Add(rows, cap.name, cap.event);
  for (const auto& cap : kModifiedKeys) {
    for (const auto& suffix : kModifierSuffixes) {
      KeyEvent event = cap.event;
      event.modifiers = suffix.modifiers;
      Add(rows, std::string(cap.name) + suffix.text, event);
    }
  }
  std::unordered_set<std::string> builtIn;
  for (const auto& row : BuiltInKeySequences()) builtIn.insert(row.bytes);
  for (int n = 1; n <= kLastFunctionKey; ++n) {
    const std::string bytes = StringCapability("kf" + std::to_string(n));
    if (bytes.empty()) continue;
    if (n > 12 && (builtIn.count(bytes) != 0 || DecodeParameterForm(bytes))) continue;
    const auto number = static_cast<std::uint8_t>((n - 1) % 12 + 1);
    rows.push_back({bytes, KeyEvent::Fn(number, kFunctionGroups[(n - 1) / 12])});
  }
  return rows;
}

}  // namespace

std::vector<KeySequence> TerminfoKeySequences(const char* termName) {
  std::vector<KeySequence> rows;
  WithTerminfoEntry(termName, STDOUT_FILENO, [&rows] { rows = ReadRows(); });
  return rows;
}

std::vector<KeySequence> TerminalKeySequences() {
  std::vector<KeySequence> table = TerminfoKeySequences();
  for (auto& row : BuiltInKeySequences()) table.push_back(std::move(row));
  return table;
}

}  // namespace envelope::platform
