#include "platform/keys/key_decoder.hpp"

#include <cstdint>

#include "codepage/cp437.hpp"
#include "platform/keys/key_parameter_forms.hpp"

namespace envelope::platform {
namespace {

constexpr char kEsc = '\x1b';
constexpr KeyEvent kSkipped = KeyEvent::Named(Key::Skipped);

std::uint8_t Byte(char c) { return static_cast<std::uint8_t>(c); }

bool IsIntroducer(char c) { return c == '[' || c == 'O'; }

constexpr char kBel = '\a';

// The second byte of a control string: OSC, DCS, APC, PM, SOS.
bool IsStringIntroducer(char c) { return c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X'; }

// A byte that cannot stand inside a control string: it ends the string unfinished and is a key
// of its own (ESC, BEL and the string's content aside).
bool EndsStringAsKey(char c) { return Byte(c) < 0x20 || Byte(c) == 0x7f; }

// Parameter and intermediate bytes of a CSI sequence; rxvt ends its shifted keys with '$'.
bool IsCsiMiddle(char c) { return c >= 0x20 && c <= 0x3f && c != '$'; }
bool IsCsiFinal(char c) { return (c >= 0x40 && c <= 0x7e) || c == '$'; }
bool IsSs3Middle(char c) { return c >= 0x30 && c <= 0x3f; }
bool IsSs3Final(char c) { return c >= 0x40 && c <= 0x7e; }

// A character becomes an Alt key with the same code, and a named key gains the Alt bit. Events
// that cannot take Alt become Skipped, so a malformed key after ESC stays Skipped.
KeyEvent AltOf(KeyEvent event) {
  switch (event.key) {
    case Key::Character:
      return {Key::Alt, event.code, 0};
    case Key::Alt:
    case Key::Ctrl2:
    case Key::CtrlBreak:
    case Key::Unmappable:
    case Key::Skipped:
    case Key::EndOfInput:
      return kSkipped;
    default:
      event.modifiers |= modifier::kAlt;
      return event;
  }
}

// The second byte has its own range because overlong forms, surrogates and values above U+10FFFF
// can be told there: E0 must be followed by A0 or more, F4 by 8F or less.
struct Utf8Lead {
  std::uint8_t first, last;  // range of lead bytes
  std::size_t length;
  std::uint8_t secondMin, secondMax;  // what the next byte may be (no overlong, no surrogate)
  char32_t bits;                      // the lead byte's share of the code point
};

constexpr Utf8Lead kUtf8Leads[] = {
    {0xc2, 0xdf, 2, 0x80, 0xbf, 0x1f},
    {0xe0, 0xe0, 3, 0xa0, 0xbf, 0x0f},
    {0xe1, 0xec, 3, 0x80, 0xbf, 0x0f},
    {0xed, 0xed, 3, 0x80, 0x9f, 0x0f},
    {0xee, 0xef, 3, 0x80, 0xbf, 0x0f},
    {0xf0, 0xf0, 4, 0x90, 0xbf, 0x07},
    {0xf1, 0xf3, 4, 0x80, 0xbf, 0x07},
    {0xf4, 0xf4, 4, 0x80, 0x8f, 0x07},
};

const Utf8Lead* FindLead(std::uint8_t b) {
  for (const auto& lead : kUtf8Leads) {
    if (b >= lead.first && b <= lead.last) return &lead;
  }
  return nullptr;
}

}  // namespace

KeyDecoder::KeyDecoder(std::vector<KeySequence> table) { SetTable(std::move(table)); }

KeyDecoder::KeyDecoder(std::function<std::vector<KeySequence>()> tableSource) : tableSource_(std::move(tableSource)) {}

void KeyDecoder::SetTable(std::vector<KeySequence> table) {
  for (auto& row : table) {
    if (row.bytes.empty() || (row.bytes.size() > 1 && row.bytes[0] != kEsc)) continue;
    rows_.emplace(std::move(row.bytes), row.event);  // keeps the first row of equal bytes
  }
}

void KeyDecoder::Feed(std::string_view bytes) {
  if (tableSource_) {
    SetTable(tableSource_());
    tableSource_ = nullptr;
  }
  if (start_ == held_.size()) {
    held_.clear();
    start_ = 0;
  }
  held_.append(bytes);
}

std::optional<KeyEvent> KeyDecoder::Next() {
  if (!resolved_.empty()) {
    const KeyEvent event = resolved_.front();
    resolved_.pop_front();
    return event;
  }
  return TakeComplete();
}

bool KeyDecoder::HasPartial() const {
  if (droppingLongSequence_) return true;
  if (droppingControlString_) return start_ < held_.size();  // an ESC that may begin ST
  return start_ < held_.size() && DecodeAt(start_).scan == Scan::Partial;
}

void KeyDecoder::Timeout() {
  while (const auto event = TakeComplete()) resolved_.push_back(*event);
  droppingLongSequence_ = false;
  if (droppingControlString_ && start_ < held_.size()) droppingControlString_ = false;  // ESC, no ST
  // What is left is one unfinished sequence.
  while (start_ < held_.size()) {
    const std::string_view rest = std::string_view(held_).substr(start_);
    if (rest.size() >= 2 && rest[0] == kEsc && IsStringIntroducer(rest[1])) {
      if (rest.size() == 2) {
        resolved_.push_back({Key::Alt, Byte(rest[1]), 0});  // Alt-], Alt-P, ...
      } else {
        droppingControlString_ = true;  // a string begun: what comes of it later is dropped too
      }
      start_ = held_.size();
    } else if (rest[0] == kEsc && (rest.size() == 1 || rest[1] == kEsc)) {
      resolved_.push_back(KeyEvent::Char(27));  // Esc; a second ESC starts anew
      start_ += 1;
    } else if (rest.size() == 2 && rest[0] == kEsc && IsIntroducer(rest[1])) {
      resolved_.push_back({Key::Alt, Byte(rest[1]), 0});  // Alt-[ or Alt-O
      start_ += 2;
    } else {
      resolved_.push_back(kSkipped);
      start_ = held_.size();
    }
  }
}

void KeyDecoder::Clear() {
  held_.clear();
  start_ = 0;
  resolved_.clear();
  droppingLongSequence_ = false;
  droppingControlString_ = false;
}

std::optional<KeyEvent> KeyDecoder::TakeComplete() {
  for (;;) {
    DropRestOfLongSequence();
    DropRestOfControlString();
    if (droppingLongSequence_ || droppingControlString_ || start_ == held_.size()) return std::nullopt;
    const Decoded decoded = DecodeAt(start_);
    if (decoded.scan == Scan::Partial) return std::nullopt;
    start_ += decoded.length;
    droppingLongSequence_ = decoded.overlong;
    droppingControlString_ = decoded.stringOpen;
    if (!decoded.noEvent) return decoded.event;
  }
}

// Inside a control string: its content and its ST or BEL are dropped; another control byte
// ends it and stays for the next key. An ESC at the end waits for what follows it.
void KeyDecoder::DropRestOfControlString() {
  while (droppingControlString_ && start_ < held_.size()) {
    const char c = held_[start_];
    if (c == kBel) {
      ++start_;
      droppingControlString_ = false;
    } else if (c == kEsc) {
      if (start_ + 1 >= held_.size()) return;
      if (held_[start_ + 1] == '\\') start_ += 2;
      droppingControlString_ = false;
    } else if (EndsStringAsKey(c)) {
      droppingControlString_ = false;
    } else {
      ++start_;
    }
  }
}

void KeyDecoder::DropRestOfLongSequence() {
  while (droppingLongSequence_ && start_ < held_.size()) {
    const char c = held_[start_];
    if (IsCsiMiddle(c)) {
      ++start_;
    } else {
      // The final byte belongs to the dropped sequence, but a byte that fits neither class is kept
      // as the start of the next key.
      if (IsCsiFinal(c)) ++start_;
      droppingLongSequence_ = false;
    }
  }
}

KeyDecoder::Decoded KeyDecoder::DecodeAt(std::size_t pos) const {
  const char b = held_[pos];
  if (b == kEsc) return DecodeEscape(pos);
  if (Byte(b) < 0x80) return {Scan::Complete, 1, Lookup(held_.substr(pos, 1), KeyEvent::Char(Byte(b)))};
  return DecodeUtf8(pos);
}

KeyDecoder::Decoded KeyDecoder::DecodeEscape(std::size_t pos) const {
  if (pos + 1 >= held_.size()) return {Scan::Partial, 0, kSkipped, false};
  const char next = held_[pos + 1];
  if (IsIntroducer(next)) return DecodeSequence(pos);
  if (IsStringIntroducer(next)) return DecodeControlString(pos);
  if (next == kEsc) return DecodeAlt(pos);
  // ESC before a plain key: Alt with that key, unless the table names the pair (the Linux
  // console's Shift-Tab is ESC TAB).
  const Decoded key = DecodeAt(pos + 1);
  if (key.scan == Scan::Partial) return key;
  const std::size_t length = 1 + key.length;
  return {Scan::Complete, length, Lookup(held_.substr(pos, length), AltOf(key.event))};
}

KeyDecoder::Decoded KeyDecoder::DecodeAlt(std::size_t pos) const {
  if (pos + 2 >= held_.size()) return {Scan::Partial, 0, kSkipped, false};
  // Only the first ESC is used up here; the second is decoded anew with what follows it.
  if (!IsIntroducer(held_[pos + 2])) return {Scan::Complete, 1, KeyEvent::Char(27)};
  // ESC ESC [ A is decoded as ESC [ A, then lengthened by the first ESC to 4 bytes and given Alt.
  Decoded inner = DecodeSequence(pos + 1);
  if (inner.scan == Scan::Partial) return inner;
  inner.length += 1;
  inner.event = AltOf(inner.event);
  return inner;
}

// Finds the end of a sequence starting ESC [ or ESC O. The table has the first say on its bytes,
// then DecodeParameterForm, and a well-formed sequence neither knows is Skipped whole, so its
// bytes never show up as typed characters.
KeyDecoder::Decoded KeyDecoder::DecodeSequence(std::size_t pos) const {
  const bool csi = held_[pos + 1] == '[';
  const auto complete = [&](std::size_t end) {  // end: one past the final byte
    const std::string bytes = held_.substr(pos, end - pos);
    return Decoded{Scan::Complete, end - pos, Lookup(bytes, DecodeParameterForm(bytes).value_or(kSkipped))};
  };
  std::size_t i = pos + 2;
  if (csi && i < held_.size() && held_[i] == '[') {  // Linux console: ESC [ [ A
    if (i + 1 >= held_.size()) return {Scan::Partial, 0, kSkipped, false};
    if (IsSs3Final(held_[i + 1])) return complete(i + 2);
    return {Scan::Complete, i + 1 - pos, kSkipped};
  }
  for (; i < held_.size(); ++i) {
    const char c = held_[i];
    if (csi ? IsCsiFinal(c) : IsSs3Final(c)) return complete(i + 1);
    if (!(csi ? IsCsiMiddle(c) : IsSs3Middle(c))) {
      return {Scan::Complete, i - pos, kSkipped};  // broken off: c starts the next key
    }
    // Bounds how much an endless sequence can hold back. The final byte is tested first, so a
    // sequence of exactly kMaxSequenceLength bytes still decodes.
    if (i + 1 - pos >= kMaxSequenceLength) return {Scan::Complete, i + 1 - pos, kSkipped, true};
  }
  return {Scan::Partial, 0, kSkipped, false};
}

KeyDecoder::Decoded KeyDecoder::DecodeControlString(std::size_t pos) const {
  Decoded string{Scan::Complete, 0, kSkipped};
  string.noEvent = true;
  for (std::size_t i = pos + 2; i < held_.size(); ++i) {
    const char c = held_[i];
    if (c == kBel) {
      string.length = i + 1 - pos;
      return string;
    }
    if (c == kEsc) {
      if (i + 1 >= held_.size()) break;
      string.length = (held_[i + 1] == '\\' ? i + 2 : i) - pos;  // ST, or the next key's ESC
      return string;
    }
    if (EndsStringAsKey(c)) {
      string.length = i - pos;
      return string;
    }
    if (i + 1 - pos >= kMaxSequenceLength) {
      string.length = i + 1 - pos;
      string.stringOpen = true;
      return string;
    }
  }
  return {Scan::Partial, 0, kSkipped, false};
}

// Builds the code point six bits at a time: C3 A9 gives 3, then 3 * 64 + 29h = E9h. A wrong byte
// ends the key before it, so E2 82 41 gives Skipped for two bytes and then 'A'. A valid character
// without a code is Unmappable, not Skipped, so callers can tell the two apart.
KeyDecoder::Decoded KeyDecoder::DecodeUtf8(std::size_t pos) const {
  const Utf8Lead* lead = FindLead(Byte(held_[pos]));
  if (lead == nullptr) return {Scan::Complete, 1, kSkipped};
  char32_t cp = Byte(held_[pos]) & lead->bits;
  for (std::size_t k = 1; k < lead->length; ++k) {
    if (pos + k >= held_.size()) return {Scan::Partial, 0, kSkipped, false};
    const std::uint8_t c = Byte(held_[pos + k]);
    const bool fits = k == 1 ? (c >= lead->secondMin && c <= lead->secondMax) : (c >= 0x80 && c <= 0xbf);
    if (!fits) return {Scan::Complete, k, kSkipped};  // c starts the next key
    cp = (cp << 6) | (c & 0x3f);
  }
  const auto code = codepage::Cp437HighCode(cp);
  return {Scan::Complete, lead->length, code ? KeyEvent::Char(*code) : KeyEvent::Named(Key::Unmappable)};
}

KeyEvent KeyDecoder::Lookup(std::string_view bytes, KeyEvent otherwise) const {
  const auto row = rows_.find(std::string(bytes));
  return row == rows_.end() ? otherwise : row->second;
}

}  // namespace envelope::platform
