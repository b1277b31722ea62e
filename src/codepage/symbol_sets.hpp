// The PCL symbol sets the programs know: how a LaserJet maps the bytes of text to characters
// after ESC ( <id>. PC-8 (10U) is code page 437 and the printer's default; the others are the
// code pages of Western, Central and Eastern Europe, Turkey, Greece and the Baltic, each one
// table of 256 codes taken from iconv (PC-8's from cp437.hpp). The tables are built once, at
// the first call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace envelope::codepage {

inline constexpr std::size_t kSymbolSetCount = 16;

enum class SymbolSet : std::uint8_t {
  Pc8,             // 10U, code page 437
  Pc850,           // 12U, PC-850 Multilingual
  Latin1,          // 0N, ISO 8859-1
  WindowsLatin1,   // 19U, Windows 3.1 Latin 1 (1252 before the euro)
  Latin2,          // 2N, ISO 8859-2
  Pc852,           // 17U, PC-852 Latin 2
  WindowsLatin2,   // 9E, Windows 3.1 Latin 2 (1250 before the euro)
  Latin5,          // 5N, ISO 8859-9
  PcTurkish,       // 9T, PC-Turkish (code page 857)
  WindowsLatin5,   // 5T, Windows 3.1 Latin 5 (1254 before the euro)
  Latin9,          // 9N, ISO 8859-15
  Latin4,          // 4N, ISO 8859-4
  WindowsBaltic,   // 19L, Windows Baltic (1257)
  Greek,           // 12N, ISO 8859-7
  Cyrillic,        // 10N, ISO 8859-5
  WindowsCyrillic, // 9R, Windows Cyrillic (1251)
};

struct SymbolSetInfo {
  SymbolSet set;
  const char* id;      // the value and letter of ESC ( <id>: "2N"
  const char* name;    // "ISO 8859-2 Latin 2"
  const char* iconv;   // iconv's name of the same code page
  bool pcGraphics;     // 01h-1Fh and 7Fh print the PC's graphic symbols, as in PC-8
  const char32_t* lacks = U"";  // characters of iconv's table the printer's set does not have
};

// Every set, PC-8 first, then in the order envelope-merge prefers them for a line (the sets the
// most LaserJets hold first; see the README).
std::span<const SymbolSetInfo> AllSymbolSets();
const SymbolSetInfo& InfoOf(SymbolSet set);

// The set of an id such as "2N" or "17u" (letter in either case); nothing for an unknown one.
std::optional<SymbolSet> SymbolSetFromId(std::string_view id);
// The set a printer selects for ESC ( #L: value # and letter L (upper case); nothing when the
// programs do not know it.
std::optional<SymbolSet> SymbolSetFromCommand(double value, char letter);

// The character `code` stands for in `set`; 0 where the set has none (and for 00h).
char32_t CharacterOf(SymbolSet set, std::uint8_t code);

// Whether code `code` of `set` leaves ink: PC-8's codes as Pc8Prints says; in another set each
// code with a character but the no-break space.
bool LeavesInk(SymbolSet set, std::uint8_t code);

// The code of `character` in `set` for text sent to a printer: ASCII (20h-7Eh, and the control
// characters as themselves, for the caller to refuse) and the set's upper half (80h-FFh); nothing
// when the set lacks it. The PC's graphic symbols of 01h-1Fh are never chosen for text.
std::optional<std::uint8_t> CodeOf(SymbolSet set, char32_t character);

}  // namespace envelope::codepage
