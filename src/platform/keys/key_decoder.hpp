// Turns the bytes a terminal sends into key events. No I/O: bytes go in with Feed(), and the
// caller tells it with Timeout() that nothing more came within kEscapeTimeout.
//
// What a byte stream decodes to:
//   - a byte below 0x80: its character key, unless a table row says otherwise (0x00 Ctrl2,
//     0x7F Backspace = 8, 0x08 Ctrl-Backspace = 127, see key_sequences.hpp);
//   - a UTF-8 character: the code page 437 character 128..255 that has its glyph, else
//     Key::Unmappable; each invalid byte, or broken start of a character, is a Key::Skipped;
//   - ESC [ ... final, ESC O ... final (and the Linux console's ESC [ [ X): a table row, else
//     the parameter forms (key_parameter_forms.hpp), else one Key::Skipped. rxvt's '$' counts
//     as a final byte. A sequence still open after kMaxSequenceLength bytes is one Skipped,
//     and the rest of it up to its final byte is dropped;
//   - ESC before a CSI or SS3 sequence: that key with Alt. ESC before any other key: Key::Alt
//     with that key's character code (ESC 'a' is Alt-a, ESC DEL Alt-Backspace = Alt with 8),
//     or Skipped when that key has no character. ESC ESC not followed by '[' or 'O' is Esc
//     and then whatever the second ESC starts;
//   - a control string, ESC ']' (OSC), ESC 'P' (DCS), ESC '_' (APC), ESC '^' (PM) or ESC 'X'
//     (SOS), up to ST (ESC '\\') or BEL, however long: no event at all (a terminal's answer, not
//     a key). Any other control byte (CR, Ctrl-C, DEL, ESC before anything but '\\') ends it
//     unfinished and is decoded as the key it is;
//   - on Timeout(): a lone ESC is Esc (27), ESC '[' and ESC 'O' are Alt-[ and Alt-O, an ESC with
//     the first byte of a control string alone is Alt with that byte; a control string begun
//     stays one (its rest, coming later, is dropped too); any other unfinished sequence or
//     UTF-8 character is one Skipped.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/keys/key_event.hpp"
#include "platform/keys/key_sequences.hpp"

namespace envelope::platform {

// How long an ESC waits for the rest of a sequence before it is the Esc key.
inline constexpr std::chrono::milliseconds kEscapeTimeout{50};

// The longest escape sequence held whole; longer ones are skipped.
inline constexpr std::size_t kMaxSequenceLength = 32;

class KeyDecoder {
 public:
  // Rows earlier in `table` win over later rows with the same bytes. Rows of more than one
  // byte that do not start with ESC are ignored.
  explicit KeyDecoder(std::vector<KeySequence> table);
  // The table made by `tableSource` when the first bytes come (reading it costs time at start).
  explicit KeyDecoder(std::function<std::vector<KeySequence>()> tableSource);

  void Feed(std::string_view bytes);
  // The next complete event, if the bytes held decode to one now.
  std::optional<KeyEvent> Next();
  // Once Next() has given every complete event: bytes are held that could still grow into a
  // longer sequence, so Next() gives nothing until more bytes come or Timeout() is called.
  bool HasPartial() const;
  // Nothing more came: resolves what HasPartial() holds.
  void Timeout();
  // Drops every byte held and every event not yet taken.
  void Clear();

 private:
  enum class Scan { Complete, Partial };
  struct Decoded {
    Scan scan = Scan::Complete;
    std::size_t length = 0;  // bytes taken when complete
    KeyEvent event;
    bool overlong = false;   // cut at kMaxSequenceLength: the rest is still to be dropped
    bool noEvent = false;    // a control string: nothing to give
    bool stringOpen = false; // a control string cut at kMaxSequenceLength: the rest is dropped
  };

  Decoded DecodeAt(std::size_t pos) const;
  Decoded DecodeEscape(std::size_t pos) const;
  Decoded DecodeSequence(std::size_t pos) const;
  Decoded DecodeAlt(std::size_t pos) const;
  Decoded DecodeUtf8(std::size_t pos) const;
  Decoded DecodeControlString(std::size_t pos) const;
  void DropRestOfControlString();
  KeyEvent Lookup(std::string_view bytes, KeyEvent otherwise) const;
  std::optional<KeyEvent> TakeComplete();
  void DropRestOfLongSequence();

  void SetTable(std::vector<KeySequence> table);

  std::function<std::vector<KeySequence>()> tableSource_;  // until the table is made
  std::unordered_map<std::string, KeyEvent> rows_;
  std::string held_;
  std::size_t start_ = 0;  // held_ before this is decoded already
  std::deque<KeyEvent> resolved_;  // events Timeout() made, given before anything held
  bool droppingLongSequence_ = false;
  bool droppingControlString_ = false;  // inside a control string whose start was taken
};

}  // namespace envelope::platform
