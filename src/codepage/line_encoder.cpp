#include "codepage/line_encoder.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "codepage/cp437.hpp"

namespace envelope::codepage {
namespace {

const iconv_t kNotOpen = reinterpret_cast<iconv_t>(-1);

std::string Hex(unsigned long value, int digits) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%0*lX", digits, value);
  return buffer;
}

// The code points of a UTF-8 text; nothing, with `bad` the offset of the first byte that does
// not belong to a well-formed sequence.
bool DecodeUtf8(std::string_view text, std::vector<char32_t>& out, std::size_t& bad) {
  out.clear();
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    bad = i;
    if (length == 0 || i + length > text.size()) return false;
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (next & 0x3F);
    }
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    out.push_back(cp);
    i += length;
  }
  return true;
}

std::string Utf8OfAny(char32_t c) {
  if (c < 0x10000) return Utf8Of(c);
  std::string out;
  out += static_cast<char>(0xF0 | (c >> 18));
  out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (c & 0x3F));
  return out;
}

std::string Named(char32_t c) { return "'" + Utf8OfAny(c) + "' (U+" + Hex(c, 4) + ")"; }

std::size_t Lacking(SymbolSet set, const std::vector<char32_t>& characters) {
  return static_cast<std::size_t>(
      std::count_if(characters.begin(), characters.end(), [set](char32_t c) { return !CodeOf(set, c); }));
}

// Characters whose nearest form is a question mark of their own.
bool IsQuestionMark(char32_t c) { return c == U'?' || c == 0xFF1F || c == 0xFE56 || c == 0x2047 || c == 0x2048 || c == 0x2049; }

}  // namespace

LineEncoder::LineEncoder(std::vector<SymbolSet> printerSets, bool transliterate) : transliterate_(transliterate) {
  transliterators_.fill(kNotOpen);
  candidates_.push_back(SymbolSet::Pc8);
  for (const SymbolSetInfo& info : AllSymbolSets()) {
    if (info.set != SymbolSet::Pc8 && std::find(printerSets.begin(), printerSets.end(), info.set) != printerSets.end())
      candidates_.push_back(info.set);
  }
  if (transliterate_) locale_ = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
}

LineEncoder::~LineEncoder() {
  for (iconv_t cd : transliterators_) {
    if (cd != kNotOpen) ::iconv_close(cd);
  }
  if (locale_ != static_cast<locale_t>(0)) ::freelocale(locale_);
}

std::optional<EncodedLine> LineEncoder::Encode(std::string_view utf8, std::string& problem) {
  // Most lines are ASCII: the same bytes in PC-8.
  if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return EncodedLine{SymbolSet::Pc8, std::string(utf8)};
  std::size_t bad = 0;
  if (!DecodeUtf8(utf8, characters_, bad)) {
    problem = "a byte 0x" + Hex(static_cast<unsigned char>(utf8[bad]), 2) + " that is not UTF-8";
    return std::nullopt;
  }
  const auto encodeIn = [this](SymbolSet set) {
    EncodedLine line{set, {}};
    line.bytes.reserve(characters_.size());
    for (const char32_t c : characters_) line.bytes.push_back(static_cast<char>(*CodeOf(set, c)));
    return line;
  };
  SymbolSet best = SymbolSet::Pc8;
  std::size_t fewest = characters_.size() + 1;
  for (const SymbolSet set : candidates_) {
    const std::size_t lacking = Lacking(set, characters_);
    if (lacking == 0) return encodeIn(set);
    if (lacking < fewest) {
      fewest = lacking;
      best = set;
    }
  }
  // A character no set has at all, or two that no one set has together.
  const auto inNoSet = [this](char32_t c) {
    return std::none_of(candidates_.begin(), candidates_.end(), [c](SymbolSet set) { return CodeOf(set, c).has_value(); });
  };
  if (!transliterate_) {
    const auto lone = std::find_if(characters_.begin(), characters_.end(), inNoSet);
    if (lone != characters_.end()) {
      problem = "no " + Named(*lone) + " in any symbol set the printer holds";
    } else {
      const auto missing = std::find_if(characters_.begin(), characters_.end(), [best](char32_t c) { return !CodeOf(best, c); });
      const auto other = std::find_if(characters_.begin(), characters_.end(), [&](char32_t c) {
        return CodeOf(best, c) && std::none_of(candidates_.begin(), candidates_.end(), [&](SymbolSet set) {
                 return CodeOf(set, c) && CodeOf(set, *missing);
               });
      });
      problem = "no symbol set the printer holds has both " + Named(other != characters_.end() ? *other : characters_.front()) +
                " and " + Named(*missing);
    }
    return std::nullopt;
  }
  EncodedLine line{best, {}};
  for (const char32_t c : characters_) {
    if (const auto code = CodeOf(best, c)) {
      line.bytes.push_back(static_cast<char>(*code));
      continue;
    }
    const auto nearest = Nearest(best, c);
    if (!nearest) {
      problem = "no " + Named(c) + " in any symbol set the printer holds, and no nearest form";
      return std::nullopt;
    }
    line.bytes += *nearest;
  }
  return line;
}

// glibc's transliteration into `set`, in a UTF-8 locale (its tables are the locale's). A form
// that is only the "?" glibc puts for what it cannot transliterate is no form.
std::optional<std::string> LineEncoder::Nearest(SymbolSet set, char32_t character) {
  iconv_t& cd = transliterators_[static_cast<std::size_t>(set)];
  if (cd == kNotOpen) cd = ::iconv_open((std::string(InfoOf(set).iconv) + "//TRANSLIT").c_str(), "UTF-8");
  if (cd == kNotOpen || locale_ == static_cast<locale_t>(0)) return std::nullopt;
  const locale_t previous = ::uselocale(locale_);
  std::string in = Utf8OfAny(character);
  std::string out(32, '\0');
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  char* outPtr = out.data();
  std::size_t outLeft = out.size();
  ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
  const bool done = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0;
  ::uselocale(previous);
  out.resize(out.size() - outLeft);
  if (!done || out.empty()) return std::nullopt;
  if (out.find('?') != std::string::npos && !IsQuestionMark(character)) return std::nullopt;
  for (const char b : out) {
    if (static_cast<unsigned char>(b) < 0x20) return std::nullopt;
  }
  return out;
}

std::vector<SymbolSet> EverySymbolSet() {
  std::vector<SymbolSet> sets;
  for (const SymbolSetInfo& info : AllSymbolSets()) {
    if (info.set != SymbolSet::Pc8) sets.push_back(info.set);
  }
  return sets;
}

std::optional<std::vector<SymbolSet>> ParseSymbolSetList(std::string_view list, std::string& problem) {
  std::vector<SymbolSet> chosen;
  std::size_t i = 0;
  while (i < list.size()) {
    if (list[i] == ',' || list[i] == ' ') {
      ++i;
      continue;
    }
    const std::size_t end = std::min(list.find_first_of(", ", i), list.size());
    const std::string_view id = list.substr(i, end - i);
    const auto set = SymbolSetFromId(id);
    if (!set) {
      std::string known;
      for (const SymbolSetInfo& info : AllSymbolSets()) known += (known.empty() ? "" : " ") + std::string(info.id);
      problem = "no symbol set '" + std::string(id) + "' (known: " + known + ")";
      return std::nullopt;
    }
    if (*set != SymbolSet::Pc8) chosen.push_back(*set);
    i = end;
  }
  std::vector<SymbolSet> ordered;
  for (const SymbolSetInfo& info : AllSymbolSets()) {
    if (std::find(chosen.begin(), chosen.end(), info.set) != chosen.end()) ordered.push_back(info.set);
  }
  return ordered;
}

}  // namespace envelope::codepage
