// Text as the bytes of a printed line: the symbol set chosen for each line and what it turns
// the characters into, and the lines no set can print.
#include "codepage/line_encoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codepage/cp437.hpp"
#include "codepage/symbol_sets.hpp"

namespace envelope::codepage {
namespace {

struct EncodeCase {
  const char* name;
  std::string utf8;
  std::vector<SymbolSet> printer;  // the printer's sets beside PC-8
  bool transliterate;
  SymbolSet set;          // when it encodes
  std::string bytes;
  const char* problem;    // when it does not: the whole message
};

const std::vector<SymbolSet> kAll = EverySymbolSet();

class EncodeTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeTest, ChoosesTheSetAndItsBytes) {
  const EncodeCase& c = GetParam();
  LineEncoder encoder(c.printer, c.transliterate);
  std::string problem;
  const auto line = encoder.Encode(c.utf8, problem);
  if (c.problem != nullptr) {
    EXPECT_FALSE(line);
    EXPECT_EQ(problem, c.problem);
    return;
  }
  ASSERT_TRUE(line) << problem;
  EXPECT_EQ(InfoOf(line->set).id, std::string(InfoOf(c.set).id));
  EXPECT_EQ(line->bytes, c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Codepage, EncodeTest,
    ::testing::Values(
        EncodeCase{"Ascii", "Order Desk", kAll, false, SymbolSet::Pc8, "Order Desk", nullptr},
        EncodeCase{"Cp437StaysPc8", "Caf\xC3\xA9 M\xC3\xBCller \xE2\x95\x90", kAll, false, SymbolSet::Pc8,
                   "Caf\x82 M\x81ller \xCD", nullptr},
        // Western letters code page 437 lacks: PC-850, which LaserJets have held longest.
        EncodeCase{"WesternInPc850", "S\xC3\xA3o Paulo", kAll, false, SymbolSet::Pc850, "S\xC6o Paulo", nullptr},
        // Typographic quotes (an iPhone's apostrophe): Windows 3.1 Latin 1, held since the LaserJet 4.
        EncodeCase{"ApostropheInWindowsLatin1", "O\xE2\x80\x99" "Brien \xE2\x80\x9CZum L\xC3\xB6wen\xE2\x80\x9D", kAll, false,
                   SymbolSet::WindowsLatin1, "O\x92" "Brien \x93Zum L\xF6wen\x94", nullptr},
        EncodeCase{"PolishWithApostropheInWindowsLatin2", "\xC5\x81\xC3\xB3" "d\xC5\xBA\xE2\x80\x99s", kAll, false,
                   SymbolSet::WindowsLatin2, "\xA3\xF3" "d\x9F\x92s", nullptr},
        EncodeCase{"CzechInLatin2", "Anton\xC3\xADn Dvo\xC5\x99\xC3\xA1k", kAll, false, SymbolSet::Latin2,
                   "Anton\xEDn Dvo\xF8\xE1k", nullptr},
        EncodeCase{"PolishInLatin2", "\xC5\x81\xC3\xB3" "d\xC5\xBA", kAll, false, SymbolSet::Latin2, "\xA3\xF3" "d\xBC", nullptr},
        EncodeCase{"PolishInPc852WithoutLatin2", "\xC5\x81\xC3\xB3" "d\xC5\xBA", {SymbolSet::Pc852}, false,
                   SymbolSet::Pc852, "\x9D\xA2" "d\xAB", nullptr},
        EncodeCase{"TurkishInLatin5", "\xC4\xB0stanbul", kAll, false, SymbolSet::Latin5, "\xDDstanbul", nullptr},
        EncodeCase{"GreekInIso", "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1", kAll, false, SymbolSet::Greek,
                   "\xC1\xE8\xDE\xED\xE1", nullptr},
        EncodeCase{"RussianInIso", "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", kAll, false, SymbolSet::Cyrillic,
                   "\xBC\xDE\xE1\xDA\xD2\xD0", nullptr},
        EncodeCase{"UkrainianInWindows1251", "\xD0\x9A\xD0\xB8\xD1\x97\xD0\xB2 \xD2\x90", kAll, false,
                   SymbolSet::WindowsCyrillic, "\xCA\xE8\xBF\xE2 \xA5", nullptr},
        EncodeCase{"LatvianInLatin4", "R\xC4\xAB" "ga", kAll, false, SymbolSet::Latin4, "R\xEF" "ga", nullptr},
        EncodeCase{"EuroInLatin9", "\xC5\x92uvre 5 \xE2\x82\xAC", kAll, false, SymbolSet::Latin9, "\xBCuvre 5 \xA4", nullptr},
        // Not UTF-8, and characters no set has.
        EncodeCase{"NotUtf8", "Caf\xE9", kAll, false, SymbolSet::Pc8, "", "a byte 0xE9 that is not UTF-8"},
        EncodeCase{"Overlong", "\xC0\xAF", kAll, false, SymbolSet::Pc8, "", "a byte 0xC0 that is not UTF-8"},
        EncodeCase{"Chinese", "\xE5\x8C\x97\xE4\xBA\xAC", kAll, false, SymbolSet::Pc8, "",
                   "no '\xE5\x8C\x97' (U+5317) in any symbol set the printer holds"},
        EncodeCase{"LatinTwoOnAPrinterWithoutIt", "Dvo\xC5\x99\xC3\xA1k", {SymbolSet::Greek}, false, SymbolSet::Pc8, "",
                   "no '\xC5\x99' (U+0159) in any symbol set the printer holds"},
        EncodeCase{"TwoScripts", "\xCE\xB1 \xD0\x96", kAll, false, SymbolSet::Pc8, "",
                   "no symbol set the printer holds has both '\xCE\xB1' (U+03B1) and '\xD0\x96' (U+0416)"},
        // Transliteration: only where no set holds the line, never a question mark.
        EncodeCase{"TransliterationNotNeeded", "Dvo\xC5\x99\xC3\xA1k", kAll, true, SymbolSet::Latin2, "Dvo\xF8\xE1k", nullptr},
        EncodeCase{"TransliteratedIntoPc8", "Dvo\xC5\x99\xC3\xA1k", {}, true, SymbolSet::Pc8, "Dvor\xA0k", nullptr},
        EncodeCase{"EuroBesideLatin2", "\xC5\x81\xC3\xB3" "d\xC5\xBA \xE2\x82\xAC" "5", {SymbolSet::Latin2, SymbolSet::Latin9},
                   true, SymbolSet::Latin2, "\xA3\xF3" "d\xBC EUR5", nullptr},
        EncodeCase{"JapaneseHasNoNearestForm", "\xE6\x9D\xB1\xE4\xBA\xAC", kAll, true, SymbolSet::Pc8, "",
                   "no '\xE6\x9D\xB1' (U+6771) in any symbol set the printer holds, and no nearest form"},
        EncodeCase{"EmojiHasNoNearestForm", "Hi \xF0\x9F\x98\x80", kAll, true, SymbolSet::Pc8, "",
                   "no '\xF0\x9F\x98\x80' (U+1F600) in any symbol set the printer holds, and no nearest form"},
        EncodeCase{"FullwidthQuestionMarkIsOne", "Why\xEF\xBC\x9F", {}, true, SymbolSet::Pc8, "Why?", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SymbolSets, EveryCharacterGoesBackToItsCode) {
  for (const SymbolSetInfo& info : AllSymbolSets()) {
    for (int code = 0x80; code < 0x100; ++code) {
      const char32_t c = CharacterOf(info.set, static_cast<std::uint8_t>(code));
      if (c == 0) continue;
      const auto back = CodeOf(info.set, c);
      ASSERT_TRUE(back) << info.id << " " << code;
      EXPECT_EQ(CharacterOf(info.set, *back), c) << info.id << " " << code;
    }
  }
}

TEST(SymbolSets, Pc8IsCodePage437AndTheIsoSetsHaveNoControlsUpstairs) {
  for (int code = 1; code < 0x100; ++code) {
    EXPECT_EQ(CharacterOf(SymbolSet::Pc8, static_cast<std::uint8_t>(code)), Cp437Glyph(static_cast<std::uint8_t>(code)));
  }
  for (int code = 0x80; code < 0xA0; ++code) EXPECT_EQ(CharacterOf(SymbolSet::Latin2, static_cast<std::uint8_t>(code)), 0u);
  EXPECT_EQ(CharacterOf(SymbolSet::Latin2, 0x01), 0u) << "ISO sets print nothing for control codes";
  EXPECT_EQ(CharacterOf(SymbolSet::Pc852, 0x01), U'\u263A') << "the PC sets print their graphic symbols";
  EXPECT_EQ(CharacterOf(SymbolSet::WindowsCyrillic, 0x88), U'\u20AC');
  EXPECT_EQ(CharacterOf(SymbolSet::WindowsLatin1, 0x80), 0u) << "Windows 3.1 Latin 1 has no euro";
  EXPECT_EQ(CharacterOf(SymbolSet::WindowsLatin1, 0x8E), 0u);
  EXPECT_EQ(CharacterOf(SymbolSet::WindowsLatin1, 0x8C), U'\u0152');
}

TEST(SymbolSets, CommandsAndIdsNameTheirSets) {
  struct Case {
    double value;
    char letter;
    const char* id;  // nullptr: unknown
  };
  const Case cases[] = {{10, 'U', "10U"}, {2, 'N', "2N"},   {17, 'U', "17U"}, {9, 'R', "9R"},  {19, 'L', "19L"},
                        {0, 'N', "0N"},   {8, 'U', nullptr}, {2, 'U', nullptr}, {2.5, 'N', nullptr}, {-2, 'N', nullptr}};
  for (const Case& c : cases) {
    const auto set = SymbolSetFromCommand(c.value, c.letter);
    if (c.id == nullptr) {
      EXPECT_FALSE(set) << c.value << c.letter;
      continue;
    }
    ASSERT_TRUE(set) << c.id;
    EXPECT_STREQ(InfoOf(*set).id, c.id);
    EXPECT_EQ(SymbolSetFromId(c.id), set);
  }
  EXPECT_EQ(SymbolSetFromId("17u"), SymbolSet::Pc852);
  EXPECT_FALSE(SymbolSetFromId("2"));
}

TEST(SymbolSets, AListNamesThePrintersSetsInTheOrderOfPreference) {
  std::string problem;
  const auto sets = ParseSymbolSetList("5N, 2n,10U", problem);
  ASSERT_TRUE(sets) << problem;
  EXPECT_EQ(*sets, (std::vector<SymbolSet>{SymbolSet::Latin2, SymbolSet::Latin5}));
  const auto none = ParseSymbolSetList("", problem);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  EXPECT_FALSE(ParseSymbolSetList("2N,8U", problem));
  EXPECT_EQ(problem.rfind("no symbol set '8U' (known: 10U 12U", 0), 0u) << problem;
}

}  // namespace
}  // namespace envelope::codepage
