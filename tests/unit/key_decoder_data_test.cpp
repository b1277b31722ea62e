// Key decoder cases from tests/data/key_decoder.test: bytes in, key events out, the same whole
// and fed one byte at a time, a timeout at the end. The seeds of the decoder's fuzz target are
// golden cases there too ("corpus NAME": the file's bytes after the first, which only chooses
// the fuzzer's pieces).
//
// An event is written as 'c' (a printable character), #HH (a character by its code), a key's
// name (Up, Home, PageDown, ShiftTab, Ctrl2, CtrlPrtSc, Unmappable, Skipped, ...), Fn for a
// function key, Alt'c' or Alt#HH; +shift, +alt and +ctrl add modifiers.
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "data_cases.hpp"
#include "platform/keys/key_decoder.hpp"
#include "platform/keys/key_sequences.hpp"

namespace envelope::platform {
namespace {

struct KeyName {
  Key key;
  const char* name;
};

constexpr std::array<KeyName, 18> kKeyNames = {{
    {Key::Up, "Up"}, {Key::Down, "Down"}, {Key::Left, "Left"}, {Key::Right, "Right"},
    {Key::Home, "Home"}, {Key::End, "End"}, {Key::PageUp, "PageUp"}, {Key::PageDown, "PageDown"},
    {Key::Insert, "Insert"}, {Key::Delete, "Delete"}, {Key::ShiftTab, "ShiftTab"}, {Key::Ctrl2, "Ctrl2"},
    {Key::CtrlPrtSc, "CtrlPrtSc"}, {Key::CtrlBreak, "CtrlBreak"}, {Key::Unmappable, "Unmappable"},
    {Key::Skipped, "Skipped"}, {Key::EndOfInput, "EndOfInput"}, {Key::Function, "F"},
}};

struct ModifierName {
  std::uint8_t bit;
  const char* name;
};

constexpr std::array<ModifierName, 3> kModifierNames = {{
    {modifier::kShift, "shift"}, {modifier::kAlt, "alt"}, {modifier::kCtrl, "ctrl"}}};

std::string CodeText(std::uint8_t code) {
  if (code > 0x20 && code < 0x7F && code != '\'') return std::string("'") + static_cast<char>(code) + "'";
  static const char* const kHex = "0123456789ABCDEF";
  return std::string("#") + kHex[code >> 4] + kHex[code & 15];
}

std::string EventText(const KeyEvent& e) {
  std::string text;
  if (e.key == Key::Character) {
    text = CodeText(e.code);
  } else if (e.key == Key::Alt) {
    text = "Alt" + CodeText(e.code);
  } else {
    for (const KeyName& k : kKeyNames) {
      if (k.key == e.key) text = k.name;
    }
    if (e.key == Key::Function) text += std::to_string(e.code);
  }
  for (const ModifierName& m : kModifierNames) {
    if (e.modifiers & m.bit) text += std::string("+") + m.name;
  }
  return text;
}

// The events as the data file writes them, one line; the file's expected lines are joined the
// same way, so a case may spread its events over several lines.
std::string EventsText(const std::vector<KeyEvent>& events) {
  std::string text;
  for (const KeyEvent& e : events) text += (text.empty() ? "" : " ") + EventText(e);
  return text;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string words;
  for (const std::string& line : lines) {
    std::istringstream in(line);
    for (std::string word; in >> word;) words += (words.empty() ? "" : " ") + word;
  }
  return words;
}

std::vector<KeyEvent> Decode(std::string_view bytes, std::size_t piece) {
  KeyDecoder decoder(BuiltInKeySequences());
  std::vector<KeyEvent> events;
  const auto take = [&] {
    while (const auto e = decoder.Next()) events.push_back(*e);
  };
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    decoder.Feed(bytes.substr(at, piece));
    take();
  }
  decoder.Timeout();
  take();
  EXPECT_FALSE(decoder.HasPartial());
  return events;
}

TEST(KeyDecoderData, EveryCaseOfTheDataFile) {
  const auto file = test::DataFile("key_decoder.test");
  const auto cases = test::ReadDataCases(file);
  EXPECT_FALSE(cases.empty());
  for (const test::DataCase& c : cases) {
    SCOPED_TRACE(file.string() + ":" + std::to_string(c.line));
    std::string bytes;
    if (c.kind == "bytes") {
      bytes = test::Unescape(c.argument);
    } else if (c.kind == "corpus") {
      bytes = test::FileBytes(test::CorpusFile("key_decoder", c.argument));
      ASSERT_FALSE(bytes.empty()) << "no seed " << c.argument;
      bytes.erase(0, 1);
    } else {
      ADD_FAILURE() << "unknown case kind " << c.kind;
      continue;
    }
    const std::string expected = Joined(c.expected);
    EXPECT_EQ(EventsText(Decode(bytes, bytes.size() + 1)), expected) << "whole: " << test::Escape(bytes);
    EXPECT_EQ(EventsText(Decode(bytes, 1)), expected) << "byte by byte: " << test::Escape(bytes);
  }
}

}  // namespace
}  // namespace envelope::platform
