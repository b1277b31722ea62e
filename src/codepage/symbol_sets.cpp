#include "codepage/symbol_sets.hpp"

#include <iconv.h>

#include <algorithm>
#include <mutex>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codepage/cp437.hpp"
#include "codepage/pc8_glyphs.hpp"

namespace envelope::codepage {
namespace {

// Windows 3.1's sets, as LaserJets hold them, predate the euro (and, in Latin 1, the Ž ž of code
// page 1252).
constexpr std::array<SymbolSetInfo, kSymbolSetCount> kSets = {{
    {SymbolSet::Pc8, "10U", "PC-8", "CP437", true},
    {SymbolSet::Pc850, "12U", "PC-850 Multilingual", "CP850", true},
    {SymbolSet::Latin1, "0N", "ISO 8859-1 Latin 1", "ISO-8859-1", false},
    {SymbolSet::WindowsLatin1, "19U", "Windows 3.1 Latin 1", "CP1252", false, U"\u20AC\u017D\u017E"},
    {SymbolSet::Latin2, "2N", "ISO 8859-2 Latin 2", "ISO-8859-2", false},
    {SymbolSet::Pc852, "17U", "PC-852 Latin 2", "CP852", true},
    {SymbolSet::WindowsLatin2, "9E", "Windows 3.1 Latin 2", "CP1250", false, U"\u20AC"},
    {SymbolSet::Latin5, "5N", "ISO 8859-9 Latin 5", "ISO-8859-9", false},
    {SymbolSet::PcTurkish, "9T", "PC-Turkish", "CP857", true},
    {SymbolSet::WindowsLatin5, "5T", "Windows 3.1 Latin 5", "CP1254", false, U"\u20AC"},
    {SymbolSet::Latin9, "9N", "ISO 8859-15 Latin 9", "ISO-8859-15", false},
    {SymbolSet::Latin4, "4N", "ISO 8859-4 Latin 4", "ISO-8859-4", false},
    {SymbolSet::WindowsBaltic, "19L", "Windows Baltic", "CP1257", false},
    {SymbolSet::Greek, "12N", "ISO 8859-7 Latin/Greek", "ISO-8859-7", false},
    {SymbolSet::Cyrillic, "10N", "ISO 8859-5 Latin/Cyrillic", "ISO-8859-5", false},
    {SymbolSet::WindowsCyrillic, "9R", "Windows Cyrillic", "CP1251", false},
}};

constexpr std::size_t kCount = kSets.size();
constexpr bool InEnumOrder() {
  for (std::size_t i = 0; i < kCount; ++i) {
    if (static_cast<std::size_t>(kSets[i].set) != i) return false;
  }
  return true;
}
static_assert(InEnumOrder(), "a set's table is found by its enum value");

std::size_t IndexOf(SymbolSet set) { return static_cast<std::size_t>(set); }

// The character of one byte of the code page `iconvName`, 0 where it has none.
char32_t Decoded(iconv_t cd, std::uint8_t code) {
  char in = static_cast<char>(code);
  char32_t out = 0;
  char* inPtr = &in;
  std::size_t inLeft = 1;
  char* outPtr = reinterpret_cast<char*>(&out);
  std::size_t outLeft = sizeof out;
  ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || outLeft != 0) return 0;
  return out;
}

struct Table {
  std::array<char32_t, 256> character{};
  std::vector<std::pair<char32_t, std::uint8_t>> codes;  // the upper half, by character
};

// One set's table, made at its first use: a job draws in one or two of the sets, and opening
// iconv for all of them costs more than drawing a page.
Table MakeTable(const SymbolSetInfo& info) {
  Table t;
  iconv_t cd = info.set == SymbolSet::Pc8 ? reinterpret_cast<iconv_t>(-1) : ::iconv_open("UTF-32LE", info.iconv);
  for (int code = 0x01; code < 0x100; ++code) {
    const auto byte = static_cast<std::uint8_t>(code);
    char32_t c = 0;
    if (byte < 0x20 || byte == 0x7F) {
      if (info.pcGraphics) c = Cp437Glyph(byte);
    } else if (byte < 0x80) {
      c = byte;
    } else if (info.set == SymbolSet::Pc8) {
      c = Cp437Glyph(byte);
    } else if (cd != reinterpret_cast<iconv_t>(-1)) {
      c = Decoded(cd, byte);
      if (c < 0xA0 && c >= 0x80) c = 0;  // the C1 controls of the ISO sets print nothing
      if (std::u32string_view(info.lacks).find(c) != std::u32string_view::npos) c = 0;
    }
    t.character[code] = c;
    if (byte >= 0x80 && c != 0) t.codes.emplace_back(c, byte);
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) ::iconv_close(cd);
  std::sort(t.codes.begin(), t.codes.end());
  return t;
}

const Table& TableOf(SymbolSet set) {
  static std::array<Table, kCount> tables;
  static std::array<std::once_flag, kCount> made;
  const std::size_t i = IndexOf(set);
  std::call_once(made[i], [i] { tables[i] = MakeTable(kSets[i]); });
  return tables[i];
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::span<const SymbolSetInfo> AllSymbolSets() { return kSets; }

const SymbolSetInfo& InfoOf(SymbolSet set) { return kSets[IndexOf(set)]; }

std::optional<SymbolSet> SymbolSetFromId(std::string_view id) {
  for (const SymbolSetInfo& info : kSets) {
    const std::string_view known = info.id;
    if (known.size() != id.size()) continue;
    if (std::equal(known.begin(), known.end(), id.begin(), [](char a, char b) { return a == Upper(b); })) return info.set;
  }
  return std::nullopt;
}

std::optional<SymbolSet> SymbolSetFromCommand(double value, char letter) {
  if (!(value >= 0 && value <= 1023) || letter < 'A' || letter > 'Z') return std::nullopt;
  const int number = static_cast<int>(value);
  if (number != value) return std::nullopt;
  for (const SymbolSetInfo& info : kSets) {
    const std::string_view id = info.id;
    if (id.back() == letter && id.substr(0, id.size() - 1) == std::to_string(number)) return info.set;
  }
  return std::nullopt;
}

char32_t CharacterOf(SymbolSet set, std::uint8_t code) { return TableOf(set).character[code]; }

bool LeavesInk(SymbolSet set, std::uint8_t code) {
  if (set == SymbolSet::Pc8) return Pc8Prints(code);
  const char32_t c = CharacterOf(set, code);
  return c != 0 && c != 0xA0;
}

std::optional<std::uint8_t> CodeOf(SymbolSet set, char32_t character) {
  if (character < 0x80) return static_cast<std::uint8_t>(character);
  const auto& codes = TableOf(set).codes;
  const auto at = std::lower_bound(codes.begin(), codes.end(), std::pair<char32_t, std::uint8_t>(character, 0));
  if (at == codes.end() || at->first != character) return std::nullopt;
  return at->second;
}

}  // namespace envelope::codepage
