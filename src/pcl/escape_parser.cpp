#include "pcl/escape_parser.hpp"

#include <algorithm>
#include <array>

namespace envelope::pcl {
namespace {

constexpr std::uint8_t kEsc = 0x1B;

bool IsParameterChar(std::uint8_t b) { return b >= '!' && b <= '/'; }
bool IsGroupChar(std::uint8_t b) { return b >= '`' && b <= '~'; }
bool IsTwoByteChar(std::uint8_t b) { return b >= '0' && b <= '~'; }
bool IsContinuing(std::uint8_t b) { return b >= '`' && b <= '~'; }
bool IsTerminating(std::uint8_t b) { return b >= '@' && b <= '^'; }

struct DataCommand {
  char parameter;
  char group;
  char letter;
  bool transparent;
};

// The commands followed by as many bytes of data as their value says.
constexpr std::array<DataCommand, 15> kDataCommands = {{
    {'(', 's', 'W', false}, {')', 's', 'W', false}, {'(', 'f', 'W', false}, {'*', 'b', 'W', false},
    {'*', 'b', 'V', false}, {'*', 'c', 'W', false}, {'*', 'v', 'W', false}, {'*', 'm', 'W', false},
    {'*', 'l', 'W', false}, {'*', 'i', 'W', false}, {'*', 'o', 'W', false}, {'*', 'g', 'W', false},
    {'&', 'n', 'W', false}, {'&', 'b', 'W', false}, {'&', 'p', 'X', true},
}};

const DataCommand* DataCommandOf(const Command& c) {
  for (const DataCommand& d : kDataCommands) {
    if (d.parameter == c.parameter && d.group == c.group && d.letter == c.letter) return &d;
  }
  return nullptr;
}

}  // namespace

void EscapeParser::StartValue() {
  whole_ = 0;
  fraction_ = 0;
  scale_ = 1;
  negative_ = false;
  hasSign_ = false;
  hasDigits_ = false;
  hasPoint_ = false;
  state_ = State::Value;
}

Event EscapeParser::Abandon(std::uint8_t byte) {
  state_ = State::Text;
  if (byte == kEsc) {
    state_ = State::Escape;
    return {};
  }
  return {Event::Kind::Text, byte, false, {}};
}

Event EscapeParser::EndField(std::uint8_t byte) {
  const bool last = IsTerminating(byte);
  Command c;
  c.parameter = parameter_;
  c.group = group_;
  c.letter = static_cast<char>(last ? byte : byte - ('a' - 'A'));
  const double magnitude = std::min(whole_ + fraction_, kLargestValue);
  c.value = negative_ ? -magnitude : magnitude;
  c.hasSign = hasSign_;
  StartValue();
  if (last) state_ = State::Text;
  if (const DataCommand* data = DataCommandOf(c); data != nullptr && c.value >= 1) {
    dataLeft_ = static_cast<std::uint32_t>(c.value);
    dataTransparent_ = data->transparent;
    afterData_ = state_;
    state_ = State::Data;
  }
  return {Event::Kind::Command, 0, false, c};
}

Event EscapeParser::Feed(std::uint8_t byte) {
  switch (state_) {
    case State::Text:
      if (byte == kEsc) {
        state_ = State::Escape;
        return {};
      }
      return {Event::Kind::Text, byte, false, {}};

    case State::Escape:
      if (IsParameterChar(byte)) {
        parameter_ = static_cast<char>(byte);
        group_ = 0;
        state_ = State::Group;
        return {};
      }
      if (IsTwoByteChar(byte)) {
        state_ = State::Text;
        Command c;
        c.letter = static_cast<char>(byte);
        return {Event::Kind::Command, 0, false, c};
      }
      return Abandon(byte);

    case State::Group:
      StartValue();
      if (IsGroupChar(byte)) {
        group_ = static_cast<char>(byte);
        return {};
      }
      return Feed(byte);

    case State::Value:
      if (byte == ' ') return {};
      if (byte >= '0' && byte <= '9') {
        const int digit = byte - '0';
        if (hasPoint_) {
          scale_ /= 10;
          fraction_ += digit * scale_;
        } else {
          whole_ = std::min(whole_ * 10 + digit, 10 * kLargestValue);
        }
        hasDigits_ = true;
        return {};
      }
      if ((byte == '+' || byte == '-') && !hasSign_ && !hasDigits_ && !hasPoint_) {
        hasSign_ = true;
        negative_ = byte == '-';
        return {};
      }
      if (byte == '.' && !hasPoint_) {
        hasPoint_ = true;
        return {};
      }
      if (IsContinuing(byte) || IsTerminating(byte)) return EndField(byte);
      return Abandon(byte);

    case State::Data: {
      const bool transparent = dataTransparent_;
      if (--dataLeft_ == 0) state_ = afterData_;
      if (transparent) return {Event::Kind::Text, byte, true, {}};
      return {};
    }
  }
  return {};
}

}  // namespace envelope::pcl
