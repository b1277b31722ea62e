#include "merge/run/envelope_keys.hpp"

#include <string_view>

#include "codepage/symbol_sets.hpp"
#include "merge/run/journal.hpp"

namespace envelope::merge {

namespace {

void AddLine(ContentHash& hash, const std::string& bytes, codepage::SymbolSet set) {
  if (set != codepage::SymbolSet::Pc8) hash.Add(std::string_view(codepage::InfoOf(set).id));
  hash.Add(bytes.size());
  hash.Add(bytes);
}

}  // namespace

EnvelopeKeys::EnvelopeKeys(const EnvelopeSettings& settings, const std::vector<SetLine>& sender) {
  ContentHash hash;
  hash.Add(settings.fontMode);
  hash.Add(std::string_view("\n", 1));
  hash.Add(std::string_view(reinterpret_cast<const char*>(&settings.blankLines), sizeof settings.blankLines));
  hash.Add(std::string_view(reinterpret_cast<const char*>(&settings.leftMargin), sizeof settings.leftMargin));
  hash.Add(sender.size());
  for (const SetLine& line : sender) AddLine(hash, line.bytes, line.set);
  settingsHash_ = hash.Value();
}

EnvelopeKey EnvelopeKeys::Next(const Envelope& envelope) {
  ContentHash hash;
  hash.Add(settingsHash_);
  for (int k = 0; k < kAddressLineCount; ++k) AddLine(hash, envelope.lines[k], envelope.sets[k]);
  return {hash.Value(), ++seen_[hash.Value()]};
}

}  // namespace envelope::merge
