// --help and --version of both programs: their text on standard output, status 0, nothing
// else done; the envelope program still ignores every other argument.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "detached_run.hpp"
#include "e2e.hpp"

namespace envelope::test {
namespace {

struct InformationCase {
  const char* name;
  std::vector<std::string> argv;
  std::string firstLine;  // a regular expression for the first line of standard output
  std::string lastLine;   // the last line, exactly; "" when the text is one line
};

const std::string kVersionNumber = "[0-9]+\\.[0-9]+\\.[0-9]+";

class Information : public testing::TestWithParam<InformationCase> {};

TEST_P(Information, TextOnStandardOutputAndStatusZero) {
  const InformationCase& c = GetParam();
  TempDir dir;  // no ENV.DAT: the program must not get as far as reading one
  const DetachedResult run = RunDetachedIn(dir.Path(), c.argv, {"LPT1=file:" + (dir / "job.prn").string()});
  ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
  EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.err;
  EXPECT_EQ(run.err, "");
  ASSERT_FALSE(run.out.empty());
  ASSERT_EQ(run.out.back(), '\n');
  const std::string first = run.out.substr(0, run.out.find('\n'));
  EXPECT_TRUE(std::regex_match(first, std::regex(c.firstLine))) << first;
  const std::string body = run.out.substr(0, run.out.size() - 1);
  const std::string last = body.substr(body.rfind('\n') == std::string::npos ? 0 : body.rfind('\n') + 1);
  if (c.lastLine.empty()) {
    EXPECT_EQ(body.find('\n'), std::string::npos) << run.out;
  } else {
    EXPECT_EQ(last, c.lastLine);
  }
  // Plain text: no terminal control sequence, nothing drawn.
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "job.prn"));
}

INSTANTIATE_TEST_SUITE_P(
    Programs, Information,
    testing::Values(
        InformationCase{"EnvelopeHelp", {ENVELOPE_BINARY, "--help"}, "Usage: envelope", "See envelope(1)."},
        InformationCase{"EnvelopeHelpAfterIgnoredArgument", {ENVELOPE_BINARY, "extra", "--help"}, "Usage: envelope",
                        "See envelope(1)."},
        InformationCase{"EnvelopeVersion", {ENVELOPE_BINARY, "--version"}, "envelope " + kVersionNumber, ""},
        InformationCase{"EnvelopeFirstOfBoth", {ENVELOPE_BINARY, "--version", "--help"}, "envelope " + kVersionNumber, ""},
        InformationCase{"PreviewHelp", {ENVELOPE_PREVIEW_BINARY, "--help"},
                        "Usage: envelope-preview \\[options\\] JOB OUT", "See envelope-preview(1)."},
        InformationCase{"PreviewVersion", {ENVELOPE_PREVIEW_BINARY, "--version"}, "envelope-preview " + kVersionNumber, ""}),
    [](const testing::TestParamInfo<InformationCase>& info) { return std::string(info.param.name); });

TEST(Information, HelpNamesThePrinterFormsTheFileAndTheEnvironment) {
  TempDir dir;
  const DetachedResult run = RunDetachedIn(dir.Path(), {ENVELOPE_BINARY, "--help"}, {});
  for (const char* word : {"LPT1", "socket://", "file:", "cups:", "pdf:", "/dev/lp0", "ENV.DAT", "code page 437"}) {
    EXPECT_NE(run.out.find(word), std::string::npos) << word;
  }
}

TEST(Information, BothProgramsGiveTheSameVersion) {
  TempDir dir;
  const DetachedResult envelope = RunDetachedIn(dir.Path(), {ENVELOPE_BINARY, "--version"}, {});
  const DetachedResult preview = RunDetachedIn(dir.Path(), {ENVELOPE_PREVIEW_BINARY, "--version"}, {});
  EXPECT_EQ("envelope-preview" + envelope.out.substr(std::string("envelope").size()), preview.out);
}

// Any other argument changes nothing: without ENV.DAT the program ends on its failure path.
TEST(Information, OtherArgumentsAreIgnored) {
  TempDir dir;
  const DetachedResult run = RunDetachedIn(dir.Path(), {ENVELOPE_BINARY, "-h", "--colour", "help"}, {});
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(WEXITSTATUS(run.status), 1);
  EXPECT_NE(run.err.find("envelope: ENV.DAT: "), std::string::npos) << run.err;
}

// Standard output that takes nothing: a message and status 1, not a silent success.
TEST(Information, FullStandardOutputFails) {
  for (const char* program : {ENVELOPE_BINARY, ENVELOPE_PREVIEW_BINARY}) {
    TempDir dir;
    const DetachedResult run = RunDetachedIn(dir.Path(), {"/bin/sh", "-c", "exec \"$0\" --help >/dev/full", program}, {});
    ASSERT_TRUE(WIFEXITED(run.status)) << program;
    EXPECT_EQ(WEXITSTATUS(run.status), 1) << program;
    EXPECT_NE(run.err.find("standard output"), std::string::npos) << program << ": " << run.err;
  }
}

}  // namespace
}  // namespace envelope::test
