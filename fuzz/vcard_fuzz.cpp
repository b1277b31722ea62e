// Fuzz target: any bytes read as a vCard file give cards of all their fields, each at a line
// inside the text, each making an envelope (its address in its country's order, the rules the
// second byte chooses) or naming why not; nothing crashes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "merge/envelopes/envelope_builder.hpp"
#include "merge/input/vcard_reader.hpp"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "vcard_fuzz: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace envelope::merge;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  TextStream text(bytes);
  const AddressChoice choice = size > 0 && data[0] % 3 == 1 ? AddressChoice::Home : AddressChoice::Preferred;
  VcardReader cards(text, choice);
  AddressRules rules;
  rules.joinExtended = size > 1 && (data[1] & 1) != 0;
  if (size > 1 && (data[1] & 2) != 0) rules.homeCountry = "US";
  EnvelopeBuilder builder({}, choice, false, rules);
  (void)builder.UseFields(CardFieldNames(), RecordKind::Card);
  AddressRecord record;
  while (cards.Next(record)) {
    Check(record.values.size() == CardFieldNames().size(), "a card without all its fields");
    Check(record.line >= 1 && record.line <= size + 1, "a card's line past the text");
    const Envelope e = builder.Build(record);
    if (e.state == Envelope::State::Ready) Check(!e.lines[0].empty(), "a ready envelope without a first line");
  }
  return 0;
}
