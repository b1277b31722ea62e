// What names an envelope in the journal: the settings, the sender's address and its five lines
// (each in its symbol set), hashed, and which of the book's identical envelopes it is. Fed every ready envelope of a pass in book order, so
// that a record keeps its key whatever --only chooses and wherever it moves in the book.
#pragma once

#include <cstdint>
#include <unordered_map>

#include <vector>

#include "job/envelope_settings.hpp"
#include "job/print_job.hpp"
#include "merge/envelopes/envelope_builder.hpp"
#include "merge/run/journal_text.hpp"

namespace envelope::merge {

class EnvelopeKeys {
 public:
  EnvelopeKeys(const EnvelopeSettings& settings, const std::vector<SetLine>& sender);
  // A line in code page 437 (PC-8) adds no set, so that a book of it keeps its keys.
  EnvelopeKey Next(const Envelope& envelope);

 private:
  std::uint64_t settingsHash_;
  std::unordered_map<std::uint64_t, std::uint64_t> seen_;  // per hash, how many so far
};

}  // namespace envelope::merge
