#include "platform/keys/key_parameter_forms.hpp"

#include <array>
#include <cstdint>

namespace envelope::platform {
namespace {

using namespace modifier;

struct LetterKey {
  char final;
  KeyEvent event;
};

// CSI [1;m] X and SS3 [m] X.
constexpr std::array<LetterKey, 11> kLetterKeys = {{
    {'A', KeyEvent::Named(Key::Up)},
    {'B', KeyEvent::Named(Key::Down)},
    {'C', KeyEvent::Named(Key::Right)},
    {'D', KeyEvent::Named(Key::Left)},
    {'H', KeyEvent::Named(Key::Home)},
    {'F', KeyEvent::Named(Key::End)},
    {'P', KeyEvent::Fn(1)},
    {'Q', KeyEvent::Fn(2)},
    {'R', KeyEvent::Fn(3)},
    {'S', KeyEvent::Fn(4)},
    {'Z', KeyEvent::Named(Key::ShiftTab)},
}};

struct NumberedKey {
  int number;
  KeyEvent event;
};

// CSI n ~. 25..34 are what the Linux console and rxvt send for Shift-F3..Shift-F10 (their
// Shift-F1 and Shift-F2 send the same as F11 and F12).
constexpr std::array<NumberedKey, 28> kNumberedKeys = {{
    {1, KeyEvent::Named(Key::Home)},     {2, KeyEvent::Named(Key::Insert)},
    {3, KeyEvent::Named(Key::Delete)},   {4, KeyEvent::Named(Key::End)},
    {5, KeyEvent::Named(Key::PageUp)},   {6, KeyEvent::Named(Key::PageDown)},
    {7, KeyEvent::Named(Key::Home)},     {8, KeyEvent::Named(Key::End)},
    {11, KeyEvent::Fn(1)},               {12, KeyEvent::Fn(2)},
    {13, KeyEvent::Fn(3)},               {14, KeyEvent::Fn(4)},
    {15, KeyEvent::Fn(5)},               {17, KeyEvent::Fn(6)},
    {18, KeyEvent::Fn(7)},               {19, KeyEvent::Fn(8)},
    {20, KeyEvent::Fn(9)},               {21, KeyEvent::Fn(10)},
    {23, KeyEvent::Fn(11)},              {24, KeyEvent::Fn(12)},
    {25, KeyEvent::Fn(3, kShift)},       {26, KeyEvent::Fn(4, kShift)},
    {28, KeyEvent::Fn(5, kShift)},       {29, KeyEvent::Fn(6, kShift)},
    {31, KeyEvent::Fn(7, kShift)},       {32, KeyEvent::Fn(8, kShift)},
    {33, KeyEvent::Fn(9, kShift)},       {34, KeyEvent::Fn(10, kShift)},
}};

struct NumberedFinal {
  char final;
  std::uint8_t modifiers;
};

// The last byte of CSI n X: xterm's '~' (modifiers in a second parameter), rxvt's others.
constexpr std::array<NumberedFinal, 4> kNumberedFinals = {{
    {'~', kNone}, {'$', kShift}, {'^', kCtrl}, {'@', static_cast<std::uint8_t>(kCtrl | kShift)},
}};

constexpr int kMissing = -1;    // a parameter left empty
constexpr int kMaxNumber = 999; // larger numbers name no key

// Splits "1;5" into its (at most two) numbers. False for any other shape.
bool ParseParameters(std::string_view text, std::array<int, 2>& numbers, int& count) {
  numbers = {kMissing, kMissing};
  count = 0;
  if (text.empty()) return true;
  count = 1;
  for (char c : text) {
    if (c == ';') {
      if (count == 2) return false;
      ++count;
      continue;
    }
    if (c < '0' || c > '9') return false;
    int& n = numbers[count - 1];
    n = (n == kMissing ? 0 : n) * 10 + (c - '0');
    if (n > kMaxNumber) return false;
  }
  return true;
}

// xterm's modifier parameter: 1 + bits (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
std::optional<std::uint8_t> ModifierBits(int parameter) {
  if (parameter == kMissing) return kNone;
  if (parameter < 1 || parameter > 16) return std::nullopt;
  const int bits = parameter - 1;
  std::uint8_t mods = bits & (kShift | kAlt | kCtrl);
  if (bits & 8) mods |= kAlt;
  return mods;
}

KeyEvent WithModifiers(KeyEvent event, std::uint8_t mods) {
  event.modifiers |= mods;
  if (event.key == Key::ShiftTab) event.modifiers &= ~kShift;
  return event;
}

std::optional<KeyEvent> LetterForm(char final, const std::array<int, 2>& numbers, int count) {
  int modifierParameter = kMissing;
  if (count == 1) {
    modifierParameter = numbers[0];  // the older "SS3 5D" / "CSI 2P"
  } else if (count == 2) {
    if (numbers[0] != kMissing && numbers[0] != 1) return std::nullopt;
    modifierParameter = numbers[1];
  }
  const auto mods = ModifierBits(modifierParameter);
  if (!mods) return std::nullopt;
  for (const auto& row : kLetterKeys) {
    if (row.final == final) return WithModifiers(row.event, *mods);
  }
  return std::nullopt;
}

std::optional<KeyEvent> NumberedForm(char final, const std::array<int, 2>& numbers, int count) {
  if (count == 0 || numbers[0] == kMissing) return std::nullopt;
  std::optional<std::uint8_t> finalMods;
  for (const auto& row : kNumberedFinals) {
    if (row.final == final) finalMods = row.modifiers;
  }
  if (!finalMods) return std::nullopt;
  if (count == 2 && final != '~') return std::nullopt;
  const auto mods = ModifierBits(numbers[1]);
  if (!mods) return std::nullopt;
  for (const auto& row : kNumberedKeys) {
    if (row.number == numbers[0]) return WithModifiers(row.event, *finalMods | *mods);
  }
  return std::nullopt;
}

bool IsNumberedFinal(char final) {
  for (const auto& row : kNumberedFinals) {
    if (row.final == final) return true;
  }
  return false;
}

}  // namespace

std::optional<KeyEvent> DecodeParameterForm(std::string_view sequence) {
  if (sequence.size() < 3 || sequence[0] != '\x1b') return std::nullopt;
  const char introducer = sequence[1];
  if (introducer != '[' && introducer != 'O') return std::nullopt;
  const char final = sequence.back();
  std::array<int, 2> numbers{};
  int count = 0;
  if (!ParseParameters(sequence.substr(2, sequence.size() - 3), numbers, count)) {
    return std::nullopt;
  }
  if (introducer == '[' && IsNumberedFinal(final)) return NumberedForm(final, numbers, count);
  return LetterForm(final, numbers, count);
}

}  // namespace envelope::platform
