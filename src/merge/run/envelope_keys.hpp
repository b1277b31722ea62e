// What names an envelope in the journal: the settings and its five lines, hashed, and which of
// the book's identical envelopes it is. Fed every ready envelope of a pass in book order, so
// that a record keeps its key whatever --only chooses and wherever it moves in the book.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "job/address_lines.hpp"
#include "job/envelope_settings.hpp"
#include "merge/run/journal_text.hpp"

namespace envelope::merge {

class EnvelopeKeys {
 public:
  explicit EnvelopeKeys(const EnvelopeSettings& settings);
  EnvelopeKey Next(const AddressLines& lines);

 private:
  std::uint64_t settingsHash_;
  std::unordered_map<std::uint64_t, std::uint64_t> seen_;  // per hash, how many so far
};

}  // namespace envelope::merge
