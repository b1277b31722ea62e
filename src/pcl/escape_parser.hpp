// Splits a PCL byte stream into text bytes and commands, one byte at a time, as a printer
// reads it. Two-byte commands are ESC X (X from '0' to '~'); parameterized ones are ESC, a
// parameter character ('!'..'/'), an optional group character ('`'..'~'), then value fields
// each ended by a letter: lower case continues the sequence (ESC &l1o0H is two commands),
// upper case ends it. Blanks inside a value are skipped (ESC &a 40 L). A byte that cannot
// belong to the sequence abandons it and is read again as text (or starts a new one, for ESC).
// Commands that carry binary data (ESC *b#W, ESC (s#W, ...) have it skipped; the bytes of
// ESC &p#X (transparent print) come out as text marked transparent.
#pragma once

#include <cstdint>

namespace envelope::pcl {

inline constexpr double kLargestValue = 32767.0;  // values beyond it are taken as it

struct Command {
  char parameter = 0;  // '&', '(', '*', ...; 0 for a two-byte command
  char group = 0;      // 'l', 's', ...; 0 when there is none
  char letter = 0;     // upper case: 'O' for both ESC &l1o... and ESC &l1O
  double value = 0;    // 0 when the field holds no digits; within +-kLargestValue
  bool hasSign = false;  // the field began with + or -
  bool operator==(const Command&) const = default;
};

struct Event {
  enum class Kind : std::uint8_t { None, Text, Command };
  Kind kind = Kind::None;
  std::uint8_t byte = 0;     // Text: the byte
  bool transparent = false;  // Text: a byte of transparent print data, never a control
  Command command;           // Command
};

class EscapeParser {
 public:
  // Every byte yields at most one event.
  Event Feed(std::uint8_t byte);
  // True while a sequence or its data is unfinished.
  bool InSequence() const { return state_ != State::Text; }
  // Drops an unfinished sequence (the end of the stream).
  void Reset() { *this = EscapeParser(); }

 private:
  enum class State : std::uint8_t { Text, Escape, Group, Value, Data };

  Event Abandon(std::uint8_t byte);
  Event EndField(std::uint8_t byte);
  void StartValue();

  State state_ = State::Text;
  char parameter_ = 0;
  char group_ = 0;
  // The value field being read.
  double whole_ = 0;
  double fraction_ = 0;
  double scale_ = 1;
  bool negative_ = false;
  bool hasSign_ = false;
  bool hasDigits_ = false;
  bool hasPoint_ = false;
  // Data bytes after a command that carries them.
  std::uint32_t dataLeft_ = 0;
  bool dataTransparent_ = false;
  State afterData_ = State::Text;
};

}  // namespace envelope::pcl
