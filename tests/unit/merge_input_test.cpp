// The batch program's inputs: the address-book exports as people have them, read into the
// envelope lines the interactive program would print (code page 437).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "merge/run/batch_check.hpp"
#include "merge/input/csv_reader.hpp"
#include "merge/run/envelope_batch.hpp"
#include "merge/envelopes/envelope_builder.hpp"
#include "merge/run/warning_places.hpp"
#include "merge/input/input_start.hpp"
#include "merge/envelopes/postal_address.hpp"
#include "merge/envelopes/line_template.hpp"
#include "merge/input/input_error.hpp"
#include "merge/command_line/merge_options.hpp"
#include "merge/input/vcard_reader.hpp"
#include "temp_dir.hpp"

namespace envelope::merge {
namespace {

const std::filesystem::path kFixtures = std::filesystem::path(ENVELOPE_SOURCE_DIR) / "tests/fixtures/merge";

using Lines = std::vector<std::string>;

using ScratchDir = test::TempDir;

struct Listed {
  std::vector<Lines> envelopes;
  std::vector<std::string> problems;  // of inputs as a whole, and invalid records
  std::size_t withoutAddress = 0;
};

Listed ListFile(Options options) {
  Listed listed;
  EnvelopeBatch batch(options);
  batch.ForEach(
      [&](const BatchItem& item) {
        const Envelope& e = *item.envelope;
        if (e.state == Envelope::State::Invalid) listed.problems.push_back(std::to_string(item.line) + ": " + e.problem);
        if (e.state == Envelope::State::NoAddress) ++listed.withoutAddress;
        if (e.state != Envelope::State::Ready) return true;
        Lines lines;
        for (const auto& line : e.lines) {
          if (!line.empty()) lines.push_back(line);
        }
        listed.envelopes.push_back(lines);
        return true;
      },
      [&](const std::string& problem) { listed.problems.push_back(problem); });
  return listed;
}

// One export as a user has it, read with the options of the case: the lines of each envelope
// (characters beyond ASCII in code page 437), the records without an address, and the
// problems ("LINE: what", or the input's own).
struct ExportCase {
  const char* name;
  const char* file;
  std::vector<Lines> envelopes;
  std::size_t withoutAddress = 0;
  std::vector<std::string> problems = {};
  void (*options)(Options&) = nullptr;
};

class ExportsTest : public ::testing::TestWithParam<ExportCase> {};

TEST_P(ExportsTest, GiveTheEnvelopeLinesInCodePage437) {
  Options options;
  options.files = {(kFixtures / GetParam().file).string()};
  if (GetParam().options != nullptr) GetParam().options(options);
  const Listed listed = ListFile(options);
  EXPECT_EQ(listed.problems, GetParam().problems);
  EXPECT_EQ(listed.envelopes, GetParam().envelopes);
  EXPECT_EQ(listed.withoutAddress, GetParam().withoutAddress);
}

INSTANTIATE_TEST_SUITE_P(
    Merge, ExportsTest,
    ::testing::Values(
        ExportCase{"Google", "google.csv",
                   {{"Anna M\x81ller", "Lindenstra\xE1" "e 5", "80331 M\x81nchen", "Germany"},
                    {"Jos\x82 Mar\xA1" "a N\xA3\xA4" "ez", "Calle Mayor 3, 2\xA7", "Puerta B", "28013 Madrid", "Spain"},
                    {"Ren\x82 Lef\x8Avre", "12 rue des \x90" "coles", "75005 Paris", "France"}}},
        // Today's Google export: the kind of each address is in "Address N - Type" ("* " marks
        // the primary one), work before home unless --adr says; prefix, suffix, PO box and
        // extended address all printed, six lines reported with the rule that fits them.
        ExportCase{"GoogleTyped", "google_typed.csv",
                   {{"Dr. Maria Schmidt PhD", "Acme GmbH", "Industriestra\xE1" "e 9", "20095 Hamburg", "Germany"}},
                   0,
                   {"4: 6 lines, at most 5 (the sixth: \"USA\"); --join-extended makes it fit"}},
        ExportCase{"GoogleTypedWorkJoined", "google_typed.csv",
                   {{"Dr. Maria Schmidt PhD", "Acme GmbH", "Industriestra\xE1" "e 9", "20095 Hamburg", "Germany"},
                    {"Tom Baker", "1 Main St, Suite 3", "PO Box 77", "Springfield IL 62701", "USA"}},
                   0, {}, [](Options& o) {
                     o.address = AddressChoice::Work;
                     o.rules.joinExtended = true;
                   }},
        // --adr other: the company stays with the work address.
        ExportCase{"GoogleTypedOther", "google_typed.csv",
                   {{"Dr. Maria Schmidt PhD", "Seestra\xE1" "e 1", "14467 Potsdam", "Germany"}},
                   0, {"4: 6 lines, at most 5 (the sixth: \"USA\"); --join-extended makes it fit"},
                   [](Options& o) { o.address = AddressChoice::Other; }},
        ExportCase{"GoogleTypedHomeDomestic", "google_typed.csv",
                   {{"Dr. Maria Schmidt PhD", "Gartenweg 2", "10115 Berlin"},
                    {"Tom Baker", "9 Elm Rd", "Springfield IL 62704", "USA"}},
                   0, {}, [](Options& o) {
                     o.address = AddressChoice::Home;
                     o.rules.homeCountry = "DE";
                   }},
        // Outlook: the business address before the home one, the company only with it.
        ExportCase{"Outlook", "outlook.csv",
                   {{"J\x81rgen Gro\xE1", "Gro\xE1 & S\x94hne GmbH", "Hauptstra\xE1" "e 1", "50667 K\x94ln", "Germany"},
                    {"I\xA4igo Pe\xA4" "a", "Avenida del Sol 7, Piso 2", "Izquierda", "48001 Bilbao Bizkaia", "Spain"}}},
        ExportCase{"OutlookGerman", "outlook_de.csv",
                   {{"Herr J\x81rgen M\x94ller", "M\x94ller Bau", "Hauptstra\xE1" "e 5", "50667 K\x94ln", "Deutschland"},
                    {"Frau Grete Sch\x84" "fer", "Lindenallee 3", "8010 Graz Steiermark", "\x99sterreich"}},
                   0, {}, [](Options& o) { o.encoding = "WINDOWS-1252"; }},
        ExportCase{"OutlookGermanHome", "outlook_de.csv",
                   {{"Herr J\x81rgen M\x94ller", "Rosenweg 1", "53111 Bonn"},
                    {"Frau Grete Sch\x84" "fer", "Lindenallee 3", "8010 Graz Steiermark", "\x99sterreich"}},
                   0, {}, [](Options& o) {
                     o.encoding = "WINDOWS-1252";
                     o.address = AddressChoice::Home;
                     o.rules.homeCountry = "DE";
                   }},
        ExportCase{"OutlookFrench", "outlook_fr.csv",
                   {{"M. Fran\x87ois Exemple", "Soci\x82t\x82 Exemple", "10 rue de la Paix", "75002 Paris", "France"}}},
        ExportCase{"OutlookSpanish", "outlook_es.csv", {{"Luc\xA1" "a Prieto G\xA2mez", "Calle Sol 3", "41001 Sevilla", "Espa\xA4" "a"}},
                   0, {}, [](Options& o) { o.encoding = "WINDOWS-1252"; }},
        ExportCase{"Thunderbird", "thunderbird.csv",
                   {{"Zo\x89 Bront\x89", "Flat 3, Rose Court", "14 Mill Lane", "Haworth West Yorkshire BD22 8DU",
                     "United Kingdom"},
                    {"\xA5" "aki Ort\xA3zar", "Ort\xA3zar y C\xA1" "a", "Plaza Nueva 1", "Sevilla"}}},
        ExportCase{"ThunderbirdGerman", "thunderbird_de.csv", {{"Uwe Kraus", "Am Markt 1", "04109 Leipzig Sachsen", "Deutschland"}}},
        ExportCase{"ThunderbirdSpanish", "thunderbird_es.csv",
                   {{"Carmen Ruiz", "Calle Mayor 5", "2\xA7 izquierda", "28013 Madrid Madrid", "Espa\xA4" "a"}}},
        // The city, region and postal code of both addresses have the same names: each group
        // takes those after its street.
        ExportCase{"ThunderbirdFrench", "thunderbird_fr.csv",
                   {{"Chlo\x82 Martin", "Atelier Martin", "5 quai Voltaire", "69002 Lyon", "France"}}},
        // Six lines: reported with the rule that would make them fit, and printed with it.
        ExportCase{"ThunderbirdWorkSixLines", "thunderbird_work.csv", {}, 0,
                   {"2: 6 lines, at most 5 (the sixth: \"United Kingdom\"); --home-country GB makes it fit"}},
        ExportCase{"ThunderbirdWorkJoined", "thunderbird_work.csv",
                   {{"Ada Byron", "Difference Ltd", "Analytical House, 12 Engine Row", "Marylebone London NW1 5LR",
                     "United Kingdom"}},
                   0, {}, [](Options& o) { o.rules.joinStreets = true; }},
        ExportCase{"ExcelUnicodeTextNamedTxt", "excel_unicode.txt",
                   {{"\x8Fsa \x99" "berg", "Storgatan 1", "111 22 Stockholm", "Sweden"}}},
        ExportCase{"Utf16WithoutMark", "utf16be_nomark.csv", {{"Al Vance", "5 Oak Ave", "Austin TX 78701"}}},
        ExportCase{"Vcard21", "cards21.vcf",
                   {{"J\x81rgen M\x81ller", "Stra\xE1" "e des 17. Juni 1, Hinterhaus", "3. Stock", "10785 Berlin",
                     "Germany"},
                    {"In\x82s Pe\xA4" "a", "Gran V\xA1" "a 2", "28013 Madrid", "Espa\xA4" "a"}}},
        ExportCase{"Vcard30", "cards30.vcf",
                   {{"Ren\x82" "e Dubois", "10 place de la Gare, B\x83timent B", "Escalier 2", "69002 Lyon", "France"},
                    {"Dr. Ana Mu\xA4oz", "Calle de Alcal\xA0 45", "28014 Madrid", "Spain"}},
                   1},
        ExportCase{"Vcard40", "cards40.vcf",
                   {{"S\x94ren \xA5\xA3\xA4" "ez", "Suite 200", "1 Market Plaza, East Wing", "San Francisco CA 94105", "USA"}}},
        ExportCase{"Vcard40Joined", "cards40.vcf",
                   {{"S\x94ren \xA5\xA3\xA4" "ez", "1 Market Plaza, East Wing, Suite 200", "San Francisco CA 94105"}},
                   0, {}, [](Options& o) {
                     o.rules.joinExtended = true;
                     o.rules.homeCountry = "US";
                   }},
        // Apple: company, two street lines and the country make six; the PHOTO and X- lines
        // are not read. The second card's PO box and extended address are printed.
        ExportCase{"Apple", "apple.vcf",
                   {{"Pat Box", "Flat 4", "PO Box 123", "Anytown NY 10001", "USA"}},
                   0,
                   {"1: 6 lines, at most 5 (the sixth: \"United States\"); --home-country US makes it fit"}},
        ExportCase{"AppleDomestic", "apple.vcf",
                   {{"Mr. John Appleseed Jr.", "Example Inc.", "1 Infinite Loop", "Building 4", "Cupertino CA 95014"},
                    {"Pat Box", "Flat 4", "PO Box 123", "Anytown NY 10001"}},
                   0, {}, [](Options& o) { o.rules.homeCountry = "US"; }},
        ExportCase{"Nextcloud", "nextcloud.vcf", {{"Lena Str\x94m", "Apt 5", "12 Baker St", "London NW1 6XE", "United Kingdom"}}},
        ExportCase{"Paragraphs", "paragraphs.txt",
                   {{"Order Desk", "Box 42", "7 Main Street", "Rivertown", "North Region"},
                    {"Mrs. Anna M\x81ller", "Lindenstra\xE1" "e 5", "80331 M\x81nchen", "Germany"},
                    {"Se\xA4or I\xA4" "aki Pe\xA4" "a", "Calle \xA5u 9", "Bilbao"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MergeInput, VcardAdrChoiceTakesTheNamedType) {
  Options options;
  options.files = {(kFixtures / "cards40.vcf").string()};
  options.address = AddressChoice::Home;
  const Listed home = ListFile(options);
  ASSERT_EQ(home.envelopes.size(), 1u);
  EXPECT_EQ(home.envelopes[0][1], "Elm Street 4");
}

TEST(MergeInput, TemplatesNameColumnsAndCollapseAroundEmptyFields) {
  Options options;
  options.files = {(kFixtures / "google.csv").string()};
  std::string error;
  for (const char* t : {"{first name} {Middle Name} {Last Name}", "{Address 1 - Street}",
                        "{Address 1 - City}, {Address 1 - Region} {Address 1 - Postal Code}", "{Organization Name}"}) {
    options.templates.push_back(*LineTemplate::Parse(t, error));
  }
  const Listed listed = ListFile(options);
  ASSERT_EQ(listed.envelopes.size(), 3u);
  EXPECT_EQ(listed.envelopes[0], (Lines{"Anna M\x81ller", "Lindenstra\xE1" "e 5", "M\x81nchen, 80331"}));
}

TEST(MergeInput, ATemplateNamingNoColumnIsAProblemOfTheInput) {
  Options options;
  options.files = {(kFixtures / "google.csv").string()};
  std::string error;
  options.templates.push_back(*LineTemplate::Parse("{Surname}", error));
  const Listed listed = ListFile(options);
  ASSERT_EQ(listed.problems.size(), 1u);
  EXPECT_NE(listed.problems[0].find("--line 1: no field \"Surname\""), std::string::npos) << listed.problems[0];
}

struct TemplateCase {
  const char* text;
  Lines values;  // for the fields A, B, C
  const char* expected;
};

class TemplateTest : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(TemplateTest, Expands) {
  std::string error;
  const auto t = LineTemplate::Parse(GetParam().text, error);
  ASSERT_TRUE(t) << error;
  const std::vector<std::string> names = {"A", "B", "C"};
  std::vector<int> index;
  for (const auto& field : t->FieldNames()) index.push_back(FieldIndex(names, field));
  EXPECT_EQ(t->Expand(GetParam().values, index), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Merge, TemplateTest,
                         ::testing::Values(TemplateCase{"{A}, {B} {C}", {"Paris", "IDF", "75005"}, "Paris, IDF 75005"},
                                           TemplateCase{"{A}, {B} {C}", {"Paris", "", "75005"}, "Paris, 75005"},
                                           TemplateCase{"{A}, {B} {C}", {"", "", "75005"}, "75005"},
                                           TemplateCase{"{A}, {B} {C}", {"Paris", "IDF", ""}, "Paris, IDF"},
                                           TemplateCase{"{A}, {B} {C}", {"", "", ""}, ""},
                                           TemplateCase{"{a} {c}", {"Anna", "", "Smith"}, "Anna Smith"},
                                           TemplateCase{"Attn: {A}", {"Anna", "", ""}, "Attn: Anna"},
                                           TemplateCase{"{{{A}}}", {"x", "", ""}, "{x}"}));

TEST(MergeInput, TemplatesThatDoNotParse) {
  std::string error;
  EXPECT_FALSE(LineTemplate::Parse("{A", error));
  EXPECT_FALSE(LineTemplate::Parse("A}", error));
}

TEST(MergeInput, CsvFieldsHoldSeparatorsLineEndsAndQuotes) {
  TextStream text(std::string_view("Name;Street\r\n\"Smith; \"\"Jr\"\"\";\"1 Main St\r\nFlat 2\"\r\n\r\nLone\r\n"));
  CsvReader csv(text);
  EXPECT_EQ(csv.Header(), (Lines{"Name", "Street"}));
  AddressRecord r;
  ASSERT_TRUE(csv.Next(r));
  EXPECT_EQ(r.line, 2u);
  EXPECT_EQ(r.values, (Lines{"Smith; \"Jr\"", "1 Main St\r\nFlat 2"}));
  ASSERT_TRUE(csv.Next(r));
  EXPECT_EQ(r.line, 5u);
  EXPECT_EQ(r.values, (Lines{"Lone", ""}));
  EXPECT_FALSE(csv.Next(r));
}

TEST(MergeInput, CsvQuoteNeverClosedIsTheRecordsProblem) {
  TextStream text(std::string_view("Name,Street\nA,\"open\nB,c\n"));
  CsvReader csv(text);
  AddressRecord r;
  ASSERT_TRUE(csv.Next(r));
  EXPECT_NE(r.problem.find("never closed"), std::string::npos);
}

struct ProblemCase {
  const char* name;
  std::string content;
  bool transliterate;
  const char* problem;  // part of it
  bool onlyPc8 = false;  // a printer without symbol sets beyond PC-8
};

class ProblemTest : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(ProblemTest, NamesLineAndCause) {
  const ScratchDir dir;
  const auto file = dir.Write("in.txt", GetParam().content);
  Options options;
  options.files = {file.string()};
  options.transliterate = GetParam().transliterate;
  if (GetParam().onlyPc8) options.symbolSets.clear();
  const Listed listed = ListFile(options);
  if (*GetParam().problem == '\0') {
    EXPECT_EQ(listed.problems, std::vector<std::string>{});
    return;
  }
  ASSERT_EQ(listed.problems.size(), 1u);
  EXPECT_NE(listed.problems[0].find(GetParam().problem), std::string::npos) << listed.problems[0];
}

INSTANTIATE_TEST_SUITE_P(
    Merge, ProblemTest,
    ::testing::Values(ProblemCase{"Lacking", "A\n\nJan \xE6\x9D\xB1\nB\n", false,
                                  "3: line 1: no '\xE6\x9D\xB1' (U+6771) in any symbol set the printer holds"},
                      ProblemCase{"LackingOnAPrinterOfPc8Alone", "A\n\nJan \xC5\x81ukasz\nB\n", false,
                                  "3: line 1: no '\xC5\x81' (U+0141) in any symbol set the printer holds", true},
                      ProblemCase{"Transliterated", "A\n\nJan \xC5\x81ukasz\nB\n", true, "", true},
                      ProblemCase{"NoNearestForm", "A\n\nJan \xE6\x9D\xB1\nB\n", true,
                                  "3: line 1: no '\xE6\x9D\xB1' (U+6771) in any symbol set the printer holds, and no nearest form"},
                      ProblemCase{"NoEmojiAsQuestionMark", "A \xF0\x9F\x98\x80\n", true,
                                  "1: line 1: no '\xF0\x9F\x98\x80' (U+1F600) in any symbol set the printer holds, and no nearest form"},
                      ProblemCase{"GreekAndCyrillicOnOneLine", "\xCE\xA9 \xD0\x96\n", false,
                                  "1: line 1: no symbol set the printer holds has both '\xCE\xA9' (U+03A9) and '\xD0\x96' (U+0416)"},
                      ProblemCase{"SixthLine", "1\n2\n3\n4\n5\n6\n", false, "1: 6 lines, at most 5"},
                      ProblemCase{"LongLine", std::string(256, 'x') + "\n", false, "1: line 1: 256 characters, at most 255"},
                      ProblemCase{"Control", "A\x1B" "E\n", false, "1: line 1: a control character (0x1B)"},
                      ProblemCase{"NotUtf8", "Caf\xE9\n", false, "1: line 1: a byte 0xE9 that is not UTF-8"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every character of a line that cannot be printed is named, not only the first.
TEST(MergeInput, EveryCharacterThatCannotBePrintedIsNamed) {
  const ScratchDir dir;
  Options options;
  options.files = {dir.Write("cjk.txt", "Ann \xE6\x97\xA5 and \xE6\x9C\xAC\nStreet\n").string()};
  const Listed listed = ListFile(options);
  ASSERT_EQ(listed.problems.size(), 1u);
  const std::string& problem = listed.problems[0];
  EXPECT_NE(problem.find("1: line 1: no '\xE6\x97\xA5' (U+65E5)"), std::string::npos) << problem;
  EXPECT_NE(problem.find("no '\xE6\x9C\xAC' (U+672C)"), std::string::npos) << problem;
}

TEST(MergeInput, TransliterationGivesTheNearestForm) {
  const ScratchDir dir;
  Options options;
  options.files = {dir.Write("names.txt", "Jan \xC5\x81ukasz\n\xC5\x81\xC3\xB3" "d\xC5\xBA\n").string()};
  options.transliterate = true;
  options.symbolSets.clear();  // PC-8 alone: Latin 2 would hold them as they are
  const Listed listed = ListFile(options);
  ASSERT_EQ(listed.envelopes.size(), 1u);
  EXPECT_EQ(listed.envelopes[0], (Lines{"Jan Lukasz", "L\xA2" "dz"}));
}

TEST(MergeInput, EncodingFromTheCommandLine) {
  const ScratchDir dir;
  const auto file = dir.Write("latin1.txt", "Caf\xE9 Ren\xE9\n");
  Options options;
  options.files = {file.string()};
  options.encoding = "ISO-8859-1";
  const Listed listed = ListFile(options);
  ASSERT_EQ(listed.envelopes.size(), 1u);
  EXPECT_EQ(listed.envelopes[0][0], "Caf\x82 Ren\x82");
}

// The place line and the country of one address, by how exports write its country.
struct PostalCase {
  const char* country;
  const char* home;  // --home-country, "" for none
  Lines lines;
};

class PostalOrderTest : public ::testing::TestWithParam<PostalCase> {};

TEST_P(PostalOrderTest, FollowsTheCountrysConvention) {
  AddressParts parts;
  parts.name = "A";
  parts.streets = {"1 Way"};
  parts.locality = "Town";
  parts.region = "RG";
  parts.postalCode = "12345";
  parts.country = GetParam().country;
  AddressRules rules;
  rules.homeCountry = GetParam().home;
  Lines expected = {"A", "1 Way"};
  expected.insert(expected.end(), GetParam().lines.begin(), GetParam().lines.end());
  EXPECT_EQ(PostalLines(parts, rules), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Merge, PostalOrderTest,
    ::testing::Values(PostalCase{"", "", {"Town RG 12345"}}, PostalCase{"USA", "", {"Town RG 12345", "USA"}},
                      PostalCase{"usa", "US", {"Town RG 12345"}}, PostalCase{"Deutschland", "", {"12345 Town RG", "Deutschland"}},
                      PostalCase{"DE", "DE", {"12345 Town RG"}}, PostalCase{"Espa\xC3\xB1" "a", "DE", {"12345 Town RG", "Espa\xC3\xB1" "a"}},
                      PostalCase{"", "FR", {"12345 Town RG"}}, PostalCase{"Atlantis", "", {"Town RG 12345", "Atlantis"}},
                      PostalCase{"Atlantis", "DE", {"Town RG 12345", "Atlantis"}}));

// What the first bytes of an input say: UTF-16 by where its zero bytes are, and what is no
// address book at all.
struct StartCase {
  const char* name;
  std::string start;
  bool whole;
  const char* encoding;
  const char* utf16;    // what Utf16ByItsZeroBytes says
  const char* problem;  // part of StartProblem, "" for none
};

class InputStartTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(InputStartTest, TellsTheEncodingOrWhatIsWrong) {
  const StartCase& c = GetParam();
  EXPECT_EQ(Utf16ByItsZeroBytes(c.start), c.utf16);
  const std::string problem = StartProblem(c.start, c.whole, c.encoding);
  if (*c.problem == '\0') {
    EXPECT_EQ(problem, "");
  } else {
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Merge, InputStartTest,
    ::testing::Values(
        StartCase{"Utf8", "Name,City\nAnn,Oslo\n", true, "", "", ""},
        StartCase{"Utf16LeWithoutMark", std::string("N\0a\0m\0e\0\n\0", 10), true, "", "UTF-16LE", ""},
        StartCase{"Utf16BeWithoutMark", std::string("\0N\0a\0m\0e\0\n", 10), true, "", "UTF-16BE", ""},
        StartCase{"TwoZeroBytesAtTheEndAreNoUtf16", std::string(" m\xF6\0\x01\0\0", 7), true, "", "", "a zero byte on line 1"},
        StartCase{"AnOddLastByteOfUtf16BeIsItsNextUnit", std::string("\0N\0a\0", 5), true, "", "UTF-16BE", ""},
        StartCase{"Utf16WithItsMarkIsLeftToTheMark", std::string("\xFF\xFEN\0a\0", 6), true, "", "", ""},
        StartCase{"Utf32IsNoUtf16", std::string("N\0\0\0a\0\0\0\n\0\0\0", 12), true, "", "", "UTF-32 without a byte order mark"},
        StartCase{"ZeroBytes", std::string(64, '\0'), true, "", "", "a zero byte on line 1"},
        StartCase{"AZeroByteOnLineThree", std::string("a\nb\nc\0d\n", 8), true, "", "", "a zero byte on line 3"},
        StartCase{"ZeroBytesOfANamedEncoding", std::string("N\0\0\0", 4), true, "UTF-32LE", "", ""},
        StartCase{"NoLineEndInTheFirstMebibyte", std::string(kStartLookedAt, 'x'), false, "", "", "no line end in its first 1 MiB"},
        StartCase{"AShortFileOfOneLine", "Ann Example", true, "", "", ""},
        StartCase{"CarriageReturnsEndLines", std::string(kStartLookedAt - 1, 'x') + "\r", false, "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A printer's end-of-run lines with the envelopes named by where they came from: only an
// "envelope N" that begins a line and names an envelope of the run is replaced.
TEST(MergeWarnings, NameTheEnvelopesOfAPrintersLines) {
  const std::string file = "book.csv";
  Envelope first;
  first.name = "Ann";
  Envelope second;
  second.name = "Bo";
  WarningPlaces places;
  EXPECT_EQ(places.Add(BatchItem{3, &file, 4, &first}), 1);
  EXPECT_EQ(places.Add(BatchItem{7, &file, 9, &second}), 2);
  const std::string report =
      "envelope 2 runs onto a second page of com10 (line 5)\n"
      "envelope 1 line 2 is clipped at the right edge after 61 characters\n"
      "envelope 3 is not of this run\n"
      "envelope 99999999999999999999999 is no number of one\n"
      "the queue holds envelope 1\n"
      "settings that fit com10 with Courier: examples/com10/courier/ENV.DAT\n";
  EXPECT_EQ(places.Named(report),
            "book.csv:9: record 7 (Bo) runs onto a second page of com10 (line 5)\n"
            "book.csv:4: record 3 (Ann) line 2 is clipped at the right edge after 61 characters\n"
            "envelope 3 is not of this run\n"
            "envelope 99999999999999999999999 is no number of one\n"
            "the queue holds envelope 1\n"
            "settings that fit com10 with Courier: examples/com10/courier/ENV.DAT\n");
}

TEST(MergeInput, OnlySelectsRecordNumbers) {
  const auto selection = RecordSelection::Parse("3,7-9");
  ASSERT_TRUE(selection);
  for (std::size_t n : {3u, 7u, 8u, 9u}) EXPECT_TRUE(selection->Contains(n)) << n;
  for (std::size_t n : {1u, 4u, 10u}) EXPECT_FALSE(selection->Contains(n)) << n;
  for (const char* bad : {"", "0", "3,", "9-7", "a", "1-", "-2"}) EXPECT_FALSE(RecordSelection::Parse(bad)) << bad;
}

}  // namespace
}  // namespace envelope::merge
