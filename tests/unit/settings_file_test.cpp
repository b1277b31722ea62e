#include "job/settings/settings_file.hpp"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "job/settings/settings_fields.hpp"
#include "services/failure.hpp"
#include "temp_dir.hpp"

namespace envelope {
namespace {

using namespace std::string_literals;

struct Expected {
  std::string fontMode;
  float blankLines;
  float leftMargin;
};

struct FileCase {
  std::string content;
  std::optional<Expected> expected;  // nothing: the load fails
};

TEST(ParseSettings, FileContentsGiveTheThreeValuesOrFail) {
  const FileCase cases[] = {
      {"PROPORTIONAL\r\n12\r\n40\r\n", Expected{"PROPORTIONAL", 12, 40}},
      {"proportional, 12, 40\r\n", Expected{"PROPORTIONAL", 12, 40}},
      {"  Proportional  ,12,40", Expected{"PROPORTIONAL", 12, 40}},
      {"\" Proportional\",12,40", Expected{" PROPORTIONAL", 12, 40}},
      {"\"Courier 10\",8,10.5", Expected{"COURIER 10", 8, 10.5f}},
      {"\"PROPORTIONAL\"X,12,40", Expected{"PROPORTIONAL", 0, 12}},
      {"PROPORTIONAL,,5", Expected{"PROPORTIONAL", 0, 5}},
      {"FIXED\r\n\r\n3\r\n", Expected{"FIXED", 0, 3}},
      {"PROPORTIONAL,12 40", Expected{"PROPORTIONAL", 12, 40}},
      {"PROPORTIONAL,12\t40,7", Expected{"PROPORTIONAL", 1240, 7}},
      {"PROPORTIONAL,abc,&H28", Expected{"PROPORTIONAL", 0, 40}},
      {"PROPORTIONAL,1E1,-2.5E0", Expected{"PROPORTIONAL", 10, -2.5f}},
      {"PROPORTIONAL,12,40\x1A" "99,junk", Expected{"PROPORTIONAL", 12, 40}},
      {"PROPORTIONAL\n12\n40\n", std::nullopt},  // one field "PROPORTIONAL1240"
      {"PROPORTIONAL\x1A" "12,40", std::nullopt},
      {"PROPORTIONAL,12\r\n", std::nullopt},
      {"PROPORTIONAL,12,\r\n", Expected{"PROPORTIONAL", 12, 0}},
      {"PROPORTIONAL,12,40,and more", Expected{"PROPORTIONAL", 12, 40}},
      {"PROPORTIONAL,1E39,40", std::nullopt},
      {"PROPORTIONAL,1.5%,40", std::nullopt},
      {"", std::nullopt},
      // Beyond the common files: ends and separators.
      {"PROPORTIONAL,12,", std::nullopt},           // a comma as the very last character
      {"PROPORTIONAL,12,   ", std::nullopt},        // only blanks where field 3 should be
      {"PROPORTIONAL,12,40\x1A", Expected{"PROPORTIONAL", 12, 40}},
      {"PROPORTIONAL,12,4\x1A" "0", Expected{"PROPORTIONAL", 12, 4}},
      {"PROPORTIONAL\r12\r40", Expected{"PROPORTIONAL", 12, 40}},  // CR alone ends a line
      {"PROPORTIONAL\n\r12,40,1", Expected{"PROPORTIONAL12", 40, 1}},  // CR after LF dropped
      {"\"Quoted, with\r\ncomma\"\r\n1\r\n2", Expected{"QUOTED, WITH\r\nCOMMA", 1, 2}},
      {"\"unterminated,1,2", std::nullopt},
      {"\"a\"  \r\n1,2", Expected{"A", 1, 2}},
      {"\t\tTabs\t  ,1,2", Expected{"TABS\t", 1, 2}},
      {"Fo\0nt,1\0" "2,3"s, Expected{"FONT", 12, 3}},
      {"\x81" "b\xE9,1,2", Expected{"\x81" "B\xE9", 1, 2}},  // only a..z change
      {"P,  12  ,  40  ", Expected{"P", 12, 40}},
      {"P,12  \r\n40", Expected{"P", 12, 40}},
      {"P,12\n\r40,9", Expected{"P", 1240, 9}},  // LF collected and ignored, CR after it dropped
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.content));
    if (!c.expected) {
      EXPECT_THROW(ParseSettings(c.content), Failure);
      continue;
    }
    const EnvelopeSettings settings = ParseSettings(c.content);
    EXPECT_EQ(settings.fontMode, c.expected->fontMode);
    EXPECT_EQ(settings.blankLines, c.expected->blankLines);
    EXPECT_EQ(settings.leftMargin, c.expected->leftMargin);
  }
}

// The failure's detail, the diagnostic line the user sees, names the field and what is wrong.
TEST(ParseSettings, AFailureSaysWhichFieldAndWhatIsWrong) {
  const struct {
    std::string content;
    const char* detail;
  } cases[] = {
      {"", "ENV.DAT: field 1: missing"},
      {"   ", "ENV.DAT: field 1: missing"},
      {"PROPORTIONAL\r\n", "ENV.DAT: field 2: missing"},
      {"PROPORTIONAL,12\r\n", "ENV.DAT: field 3: missing"},
      {"PROPORTIONAL\x1A" "12,40", "ENV.DAT: field 2: missing"},
      {"PROPORTIONAL,1E39,40", "ENV.DAT: field 2: number out of range"},
      {"PROPORTIONAL,12,-4E38", "ENV.DAT: field 3: number out of range"},
      {"PROPORTIONAL,12,1" + std::string(40, '0'), "ENV.DAT: field 3: number out of range"},
      {"PROPORTIONAL,1.5%,40", "ENV.DAT: field 2: the type mark % needs a whole number without point or exponent"},
      {"PROPORTIONAL,12,4E1&", "ENV.DAT: field 3: the type mark & needs a whole number without point or exponent"},
      {"PROPORTIONAL,32768%,40", "ENV.DAT: field 2: number out of range for the type mark % (-32768 to 32767)"},
      {"PROPORTIONAL,12,&H10000%",
       "ENV.DAT: field 3: number out of range for the type mark % (-32768 to 32767)"},
      {"PROPORTIONAL,2147483648&,40",
       "ENV.DAT: field 2: number out of range for the type mark & (-2147483648 to 2147483647)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.content));
    try {
      ParseSettings(c.content);
      ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
      EXPECT_STREQ(KindText(failure.Kind()), "Settings file");
      EXPECT_EQ(failure.Detail(), c.detail);
    }
  }
}

TEST(ParseSettings, FieldsOfManyMegabytesReadInLinearTime) {
  const std::size_t size = 4u << 20;
  std::string content(size, 'x');
  content += ",";
  content += std::string(size, '0') + "12";      // leading zeros of a number
  content += ",4" + std::string(size, '0') + "E-" + std::to_string(size) + "\r\n";
  const auto start = std::chrono::steady_clock::now();
  const EnvelopeSettings settings = ParseSettings(content);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(settings.fontMode, std::string(kTextFieldKept, 'X'));  // its first bytes
  EXPECT_EQ(settings.fontModeLength, size);                          // and its length
  EXPECT_EQ(settings.blankLines, 12);
  EXPECT_EQ(settings.leftMargin, 4);
  EXPECT_LT(elapsed, std::chrono::seconds(30));  // linear takes well under a second
}

// A font-mode word is kept as its first bytes and its length: trimming and quotes give the
// same word however far its parts stand apart, and a word is PROPORTIONAL only when it is.
TEST(ParseSettings, LongFontModeFieldsKeepTheirFirstBytesAndLength) {
  const std::string blanks(1 << 20, ' ');
  const std::string tabs(70000, '\t');
  const struct {
    std::string field;
    std::string kept;
    std::size_t length;
  } cases[] = {
      {"proportional" + blanks, "PROPORTIONAL", 12},             // trailing blanks go
      {tabs + "proportional", "PROPORTIONAL", 12},               // leading tabs go
      {tabs + "\"proportional" + blanks, "PROPORTIONAL", 12},    // no closing quote
      {"\"" + blanks + "p\"" + blanks, std::string(kTextFieldKept, ' '), blanks.size() + 1},
      {"proportional" + blanks + "x", "PROPORTIONAL" + std::string(kTextFieldKept - 12, ' '), 12 + blanks.size() + 1},
      {"proportional" + std::string(1 << 20, 'L'), "PROPORTIONAL" + std::string(kTextFieldKept - 12, 'L'),
       12 + (1u << 20)},
      {"prop\n\rortional" + std::string(3000, '\0'), "PROPORTIONAL", 12},  // LF, CR after it, NULs dropped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field.substr(0, 40));
    for (const std::string& quote : {std::string(), std::string("\"")}) {
      if (!quote.empty() && c.field.find('"') != std::string::npos) continue;
      // Quoted the whole way, the same bytes stand between the quotes (blanks and tabs kept).
      const std::string file = quote + c.field + quote + ",1,2\r\n";
      const EnvelopeSettings settings = ParseSettings(file);
      if (quote.empty()) {
        EXPECT_EQ(settings.fontMode, c.kept);
        EXPECT_EQ(settings.fontModeLength, c.length);
      } else {
        EXPECT_EQ(settings.fontModeLength, c.field.size() - std::count(c.field.begin(), c.field.end(), '\0'));
      }
      EXPECT_EQ(settings.blankLines, 1);
      EXPECT_EQ(settings.leftMargin, 2);
    }
  }
}

// A scratch directory standing in for the current directory.
class LoadSettingsFromDirectory : public testing::Test {
 protected:

  void Write(const std::string& name, const std::string& content) {
    std::ofstream(directory_ / name, std::ios::binary) << content;
  }
  std::string Dir() const { return directory_.string(); }

  test::TempDir temp_;  // the test's own folder, removed with all in it at the end

  const std::filesystem::path directory_ = temp_.Path();
};

TEST_F(LoadSettingsFromDirectory, ReadsTheFileAndClosesIt) {
  Write("ENV.DAT", "proportional\r\n12\r\n40\r\n");
  const EnvelopeSettings settings = LoadSettingsFrom(Dir());
  EXPECT_EQ(settings.fontMode, "PROPORTIONAL");
  EXPECT_EQ(settings.blankLines, 12);
  EXPECT_EQ(settings.leftMargin, 40);
  for (const auto& link : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ignored;
    EXPECT_NE(std::filesystem::read_symlink(link.path(), ignored), directory_ / "ENV.DAT");
  }
}

TEST_F(LoadSettingsFromDirectory, MissingFileFails) {
  Write("ENV.DA", "PROPORTIONAL,12,40");
  Write("ENV.DAT.BAK", "PROPORTIONAL,12,40");
  EXPECT_THROW(LoadSettingsFrom(Dir()), Failure);
  EXPECT_THROW(LoadSettingsFrom(Dir() + "/no-such-directory"), Failure);
}

// The detail of a failure to load: which file, where, and the system's reason.
TEST_F(LoadSettingsFromDirectory, AFailureNamesTheFileAndTheReason) {
  const auto detail = [](const std::string& directory) {
    try {
      LoadSettingsFrom(directory);
    } catch (const Failure& failure) {
      return failure.Detail();
    }
    return std::string("no failure");
  };
  EXPECT_EQ(detail(Dir()), "ENV.DAT: not found in " + Dir());
  EXPECT_EQ(detail(Dir() + "/none"), "ENV.DAT: cannot read the directory " + Dir() + "/none: No such file or directory");
  Write("env.dat", "FIXED,12");
  EXPECT_EQ(detail(Dir()), "env.dat: field 3: missing");  // the name as it stands
  std::filesystem::remove(directory_ / "env.dat");
  std::filesystem::create_directory(directory_ / "ENV.DAT");
  EXPECT_EQ(detail(Dir()), "ENV.DAT: not a regular file");
  std::filesystem::remove(directory_ / "ENV.DAT");
  std::filesystem::create_symlink(directory_ / "gone", directory_ / "ENV.DAT");
  EXPECT_EQ(detail(Dir()), "ENV.DAT: No such file or directory");
}

TEST_F(LoadSettingsFromDirectory, NameMatchesInAnyLetterCase) {
  Write("env.dat", "lower,1,2");
  EXPECT_EQ(LoadSettingsFrom(Dir()).fontMode, "LOWER");
  Write("Env.Dat", "mixed,1,2");  // "Env.Dat" < "env.dat" in byte order
  EXPECT_EQ(LoadSettingsFrom(Dir()).fontMode, "MIXED");
  Write("ENV.DAT", "upper,1,2");
  EXPECT_EQ(LoadSettingsFrom(Dir()).fontMode, "UPPER");
}

TEST_F(LoadSettingsFromDirectory, OnlyARegularFileIsRead) {
  std::filesystem::create_directory(directory_ / "ENV.DAT");
  EXPECT_THROW(LoadSettingsFrom(Dir()), Failure);
  std::filesystem::remove(directory_ / "ENV.DAT");

  std::filesystem::create_symlink(directory_ / "gone", directory_ / "ENV.DAT");
  EXPECT_THROW(LoadSettingsFrom(Dir()), Failure);
  std::filesystem::remove(directory_ / "ENV.DAT");

  std::filesystem::create_symlink("/dev/null", directory_ / "ENV.DAT");
  EXPECT_THROW(LoadSettingsFrom(Dir()), Failure);
  std::filesystem::remove(directory_ / "ENV.DAT");

  Write("real", "LINKED,1,2");
  std::filesystem::create_symlink("real", directory_ / "ENV.DAT");
  EXPECT_EQ(LoadSettingsFrom(Dir()).fontMode, "LINKED");
}

TEST_F(LoadSettingsFromDirectory, FifoFailsWithoutBlocking) {
  ASSERT_EQ(::mkfifo((directory_ / "ENV.DAT").c_str(), 0600), 0);
  // In a child, so that a load that blocks on the FIFO shows as a failure, not a hang.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    try {
      LoadSettingsFrom(Dir());
    } catch (const Failure&) {
      ::_exit(0);
    }
    ::_exit(1);
  }
  int status = 0;
  pid_t done = 0;
  for (int i = 0; i < 500 && done == 0; ++i) {
    done = ::waitpid(child, &status, WNOHANG);
    if (done == 0) ::usleep(10'000);
  }
  if (done == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    FAIL() << "loading a FIFO named ENV.DAT blocked";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "loading a FIFO did not fail";
}

TEST_F(LoadSettingsFromDirectory, CtrlZInALaterBlockEndsTheData) {
  // Field 3 begins in the first block and is cut by the 1Ah at offset 700.
  std::string content = "PROPORTIONAL,12,";
  content += std::string(700 - content.size() - 2, ' ') + "40\x1A" "55,9";
  Write("ENV.DAT", content);
  EXPECT_EQ(LoadSettingsFrom(Dir()).leftMargin, 40);

  // A file ending in the third block without line end or 1Ah.
  Write("ENV.DAT", "PROPORTIONAL,12," + std::string(1100, ' ') + "40");
  EXPECT_EQ(LoadSettingsFrom(Dir()).leftMargin, 40);
}

// Fields of any length are read in memory of their own size: a file of 96 MB, each field 32 MB,
// leaves the peak memory of the process within a few MB of where it was.
TEST_F(LoadSettingsFromDirectory, LongFieldsAreReadInBoundedMemory) {
  constexpr std::size_t kField = 32u << 20;
  {
    std::ofstream out(directory_ / "ENV.DAT", std::ios::binary);
    const std::string chunk(1u << 20, 'P');
    for (std::size_t n = 0; n < kField; n += chunk.size()) out << chunk;
    out << "\r\n" << std::string(kField, '0') << "12\r\n4" << std::string(kField, '0') << "E-" << kField << "\r\n";
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const EnvelopeSettings settings = LoadSettingsFrom(Dir());
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    const bool right = settings.fontModeLength == kField && settings.blankLines == 12 && settings.leftMargin == 4;
    _exit(right ? static_cast<int>(std::min<long>((after.ru_maxrss - before.ru_maxrss) / 1024, 100)) : 255);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 255) << "wrong values";
  EXPECT_LE(WEXITSTATUS(status), 4) << "MB more memory";
}

}  // namespace
}  // namespace envelope
