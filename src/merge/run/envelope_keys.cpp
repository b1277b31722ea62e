#include "merge/run/envelope_keys.hpp"

#include <string_view>

#include "merge/run/journal.hpp"

namespace envelope::merge {

EnvelopeKeys::EnvelopeKeys(const EnvelopeSettings& settings) {
  ContentHash hash;
  hash.Add(settings.fontMode);
  hash.Add(std::string_view("\n", 1));
  hash.Add(std::string_view(reinterpret_cast<const char*>(&settings.blankLines), sizeof settings.blankLines));
  hash.Add(std::string_view(reinterpret_cast<const char*>(&settings.leftMargin), sizeof settings.leftMargin));
  settingsHash_ = hash.Value();
}

EnvelopeKey EnvelopeKeys::Next(const AddressLines& lines) {
  ContentHash hash;
  hash.Add(settingsHash_);
  for (const auto& line : lines) {
    hash.Add(line.size());
    hash.Add(line);
  }
  return {hash.Value(), ++seen_[hash.Value()]};
}

}  // namespace envelope::merge
