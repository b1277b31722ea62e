// The batch program's inputs: the address-book exports as people have them, read into the
// envelope lines the interactive program would print (code page 437).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "merge/batch_check.hpp"
#include "merge/csv_reader.hpp"
#include "merge/envelope_batch.hpp"
#include "merge/envelope_builder.hpp"
#include "merge/line_template.hpp"
#include "merge/input_error.hpp"
#include "merge/merge_options.hpp"
#include "merge/vcard_reader.hpp"

namespace envelope::merge {
namespace {

const std::filesystem::path kFixtures = std::filesystem::path(ENVELOPE_SOURCE_DIR) / "tests/fixtures/merge";

using Lines = std::vector<std::string>;

// A directory of the test's own (mkdtemp), removed at the end.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "merge-test.XXXXXX").string();
    path_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
  }
  ~ScratchDir() { std::filesystem::remove_all(path_); }
  std::filesystem::path Write(const char* name, const std::string& bytes) const {
    const auto file = path_ / name;
    FILE* f = std::fopen(file.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return file;
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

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

Listed ListFile(const std::string& name) {
  Options options;
  options.files = {(kFixtures / name).string()};
  return ListFile(options);
}

// The fixtures' characters beyond ASCII in code page 437.
struct ExportCase {
  const char* file;
  std::vector<Lines> envelopes;
  std::size_t withoutAddress;
};

class ExportsTest : public ::testing::TestWithParam<ExportCase> {};

TEST_P(ExportsTest, GiveTheEnvelopeLinesInCodePage437) {
  const Listed listed = ListFile(GetParam().file);
  EXPECT_EQ(listed.problems, std::vector<std::string>{});
  EXPECT_EQ(listed.envelopes, GetParam().envelopes);
  EXPECT_EQ(listed.withoutAddress, GetParam().withoutAddress);
}

INSTANTIATE_TEST_SUITE_P(
    Merge, ExportsTest,
    ::testing::Values(
        ExportCase{"google.csv",
                   {{"Anna M\x81ller", "Lindenstra\xE1" "e 5", "M\x81nchen 80331", "Germany"},
                    {"Jos\x82 Mar\xA1" "a N\xA3\xA4" "ez", "Calle Mayor 3, 2\xA7", "Puerta B", "Madrid 28013", "Spain"},
                    {"Ren\x82 Lef\x8Avre", "12 rue des \x90" "coles", "Paris 75005", "France"}},
                   0},
        ExportCase{"outlook.csv",
                   {{"J\x81rgen Gro\xE1", "Gro\xE1 & S\x94hne GmbH", "Hauptstra\xE1" "e 1", "K\x94ln 50667", "Germany"},
                    {"I\xA4igo Pe\xA4" "a", "Avenida del Sol 7, Piso 2", "Izquierda", "Bilbao Bizkaia 48001", "Spain"}},
                   0},
        ExportCase{"thunderbird.csv",
                   {{"Zo\x89 Bront\x89", "Flat 3, Rose Court", "14 Mill Lane", "Haworth West Yorkshire BD22 8DU",
                     "United Kingdom"},
                    {"\xA5" "aki Ort\xA3zar", "Ort\xA3zar y C\xA1" "a", "Plaza Nueva 1", "Sevilla"}},
                   0},
        ExportCase{"cards21.vcf",
                   {{"J\x81rgen M\x81ller", "Stra\xE1" "e des 17. Juni 1, Hinterhaus", "3. Stock", "Berlin 10785",
                     "Germany"},
                    {"In\x82s Pe\xA4" "a", "Gran V\xA1" "a 2", "Madrid 28013", "Espa\xA4" "a"}},
                   0},
        ExportCase{"cards30.vcf",
                   {{"Ren\x82" "e Dubois", "10 place de la Gare, B\x83timent B", "Escalier 2", "Lyon 69002", "France"},
                    {"Dr. Ana Mu\xA4oz", "Calle de Alcal\xA0 45", "Madrid 28014", "Spain"}},
                   1},
        ExportCase{"cards40.vcf", {{"S\x94ren \xA5\xA3\xA4" "ez", "1 Market Plaza, East Wing", "San Francisco CA 94105", "USA"}}, 0},
        ExportCase{"paragraphs.txt",
                   {{"Order Desk", "Box 42", "7 Main Street", "Rivertown", "North Region"},
                    {"Mrs. Anna M\x81ller", "Lindenstra\xE1" "e 5", "80331 M\x81nchen", "Germany"},
                    {"Se\xA4or I\xA4" "aki Pe\xA4" "a", "Calle \xA5u 9", "Bilbao"}},
                   0}),
    [](const auto& info) {
      std::string name = info.param.file;
      for (char& c : name) {
        if (c == '.') c = '_';
      }
      return name;
    });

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
};

class ProblemTest : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(ProblemTest, NamesLineAndCause) {
  const ScratchDir dir;
  const auto file = dir.Write("in.txt", GetParam().content);
  Options options;
  options.files = {file.string()};
  options.transliterate = GetParam().transliterate;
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
    ::testing::Values(ProblemCase{"Lacking", "A\n\nJan \xC5\x81ukasz\nB\n", false, "3: line 1: no '\xC5\x81' (U+0141) in code page 437"},
                      ProblemCase{"Transliterated", "A\n\nJan \xC5\x81ukasz\nB\n", true, ""},
                      ProblemCase{"SixthLine", "1\n2\n3\n4\n5\n6\n", false, "1: 6 lines, at most 5"},
                      ProblemCase{"LongLine", std::string(256, 'x') + "\n", false, "1: line 1: 256 characters, at most 255"},
                      ProblemCase{"Control", "A\x1B" "E\n", false, "1: line 1: a control character (0x1B)"},
                      ProblemCase{"NotUtf8", "Caf\xE9\n", false, "1: line 1: a byte 0xE9 that is not UTF-8"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MergeInput, TransliterationGivesTheNearestForm) {
  const ScratchDir dir;
  Options options;
  options.files = {dir.Write("names.txt", "Jan \xC5\x81ukasz\n\xC5\x81\xC3\xB3" "d\xC5\xBA\n").string()};
  options.transliterate = true;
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

TEST(MergeInput, OnlySelectsRecordNumbers) {
  const auto selection = RecordSelection::Parse("3,7-9");
  ASSERT_TRUE(selection);
  for (std::size_t n : {3u, 7u, 8u, 9u}) EXPECT_TRUE(selection->Contains(n)) << n;
  for (std::size_t n : {1u, 4u, 10u}) EXPECT_FALSE(selection->Contains(n)) << n;
  for (const char* bad : {"", "0", "3,", "9-7", "a", "1-", "-2"}) EXPECT_FALSE(RecordSelection::Parse(bad)) << bad;
}

}  // namespace
}  // namespace envelope::merge
