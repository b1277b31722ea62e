// UTF-8 text as the bytes of one printed line. A line whose characters are all in code page 437
// stays in PC-8, the printer's default set; any other line goes out in the first symbol set the
// printer holds that has every character of it (the sets in the order of AllSymbolSets()).
// Where no set has the whole line, transliteration (when asked for) puts the nearest form of
// each missing character into the set that lacks the fewest ("€" becomes "EUR", "Ł" "L"); a
// character with no real nearest form is never replaced by "?". Nothing else is guessed.
#pragma once

#include <iconv.h>
#include <locale.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codepage/symbol_sets.hpp"

namespace envelope::codepage {

struct EncodedLine {
  SymbolSet set = SymbolSet::Pc8;
  std::string bytes;  // in `set`
  bool operator==(const EncodedLine&) const = default;
};

class LineEncoder {
 public:
  // `printerSets`: the sets the printer holds besides PC-8 (an empty list leaves PC-8 alone).
  LineEncoder(std::vector<SymbolSet> printerSets, bool transliterate);
  ~LineEncoder();
  LineEncoder(const LineEncoder&) = delete;
  LineEncoder& operator=(const LineEncoder&) = delete;

  // The line's set and bytes, or nothing with `problem` saying why ("a byte 0xE9 that is not
  // UTF-8", "no '東' (U+6771) in any symbol set the printer holds").
  std::optional<EncodedLine> Encode(std::string_view utf8, std::string& problem);

 private:
  std::optional<std::string> Nearest(SymbolSet set, char32_t character);

  std::vector<SymbolSet> candidates_;  // PC-8, then the printer's sets in order of preference
  bool transliterate_;
  std::array<iconv_t, kSymbolSetCount> transliterators_;  // by set, opened when first needed
  locale_t locale_ = static_cast<locale_t>(0);
  std::vector<char32_t> characters_;  // the line being encoded
};

// Every set but PC-8, in order of preference: what a printer holds when nothing else is said.
std::vector<SymbolSet> EverySymbolSet();

// The sets of a list such as "2N,17U,5N" (blanks and commas between), in the order of
// AllSymbolSets(); nothing, with `problem` naming the id, when one is unknown.
std::optional<std::vector<SymbolSet>> ParseSymbolSetList(std::string_view list, std::string& problem);

}  // namespace envelope::codepage
