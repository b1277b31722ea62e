// Feeds any byte stream to the key decoder in pieces of varying size, with timeouts between
// some of them, and checks that every event it gives is well formed; without the timeouts in
// between, the pieces must decode exactly as the whole stream does. The first byte of the
// input chooses the pieces; the rest is the stream.
//
// Built and run with the other fuzz targets by `make fuzz`; seeds in fuzz/corpus/key_decoder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/keys/key_decoder.hpp"
#include "platform/keys/key_sequences.hpp"

using envelope::platform::Key;
using envelope::platform::KeyDecoder;
using envelope::platform::KeyEvent;

namespace {

void Check(const KeyEvent& e) {
  if (e.modifiers > 7) std::abort();
  switch (e.key) {
    case Key::Character:
      // 0 never comes from the decoder (the NUL byte is Ctrl2).
      if (e.code == 0) std::abort();
      break;
    case Key::Function:
      if (e.code < 1 || e.code > 12) std::abort();
      break;
    case Key::Alt:
      if (e.code == 0 || e.modifiers != 0) std::abort();
      break;
    case Key::EndOfInput:
    case Key::CtrlBreak:
      std::abort();  // the sources make these, never the decoder
    default:
      if (e.code != 0) std::abort();
      break;
  }
  if (e.key == Key::Character && e.modifiers != 0) std::abort();
}

void TakeAll(KeyDecoder& decoder, std::vector<KeyEvent>& events) {
  while (const auto e = decoder.Next()) {
    Check(*e);
    events.push_back(*e);
  }
}

// Feeds `stream` in pieces chosen by `seed`; with `timeouts`, times out after some of them.
std::vector<KeyEvent> Decode(std::string_view stream, unsigned seed, bool timeouts) {
  static const auto table = envelope::platform::BuiltInKeySequences();
  KeyDecoder decoder(table);
  std::vector<KeyEvent> events;
  for (std::size_t pos = 0; pos < stream.size();) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t piece = 1 + (seed >> 16) % 8;
    decoder.Feed(stream.substr(pos, piece));
    pos += piece;
    TakeAll(decoder, events);
    if (timeouts && (seed >> 8) % 5 == 0 && decoder.HasPartial()) {
      decoder.Timeout();
      TakeAll(decoder, events);
      if (decoder.HasPartial()) std::abort();
    }
  }
  decoder.Timeout();
  TakeAll(decoder, events);
  if (decoder.HasPartial() || decoder.Next()) std::abort();
  // Every event takes at least one byte.
  if (events.size() > stream.size()) std::abort();
  return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
  Decode(stream, data[0], true);
  const auto split = Decode(stream, data[0], false);
  KeyDecoder whole(envelope::platform::BuiltInKeySequences());
  whole.Feed(stream);
  std::vector<KeyEvent> events;
  TakeAll(whole, events);
  whole.Timeout();
  TakeAll(whole, events);
  if (events != split) std::abort();
  return 0;
}
