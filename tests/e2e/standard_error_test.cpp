// The programs' own lines on standard error stay text on the user's terminal, whatever a file
// name, an argument, a record or the LPT1 value holds: every line begins with the program's
// name and shows an escape sequence's control characters as '?'.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e.hpp"

namespace envelope::test {
namespace {

struct StandardErrorCase {
  const char* name;
  const char* program;
  std::vector<std::string> args;
  std::string lpt1;      // empty: unset
  std::string expected;  // a line of standard error, as it must be written
};

void PrintTo(const StandardErrorCase& c, std::ostream* out) { *out << c.name; }

class ProgramLines : public ::testing::TestWithParam<StandardErrorCase> {};

TEST_P(ProgramLines, ShowWhatCouldActOnATerminalAsQuestionMarks) {
  const StandardErrorCase& c = GetParam();
  TempDir dir;
  dir.Write("ENV.DAT", "FIXED,0,10\r\n");
  dir.Write("one.txt", "Anna Example\nStreet 1\n\n");
  DetachedOptions options;
  options.workingDirectory = dir.Path();
  options.environment = {{"PATH", "/usr/bin:/bin"}};
  if (!c.lpt1.empty()) options.environment["LPT1"] = c.lpt1;
  options.stderrFile = dir / "err";
  options.argv = {c.program};
  options.argv.insert(options.argv.end(), c.args.begin(), c.args.end());
  const DetachedEnd end = RunDetached(options);
  ASSERT_NE(end.end, kStillRunning);
  EXPECT_NE(end.end, Exited(0)) << "each case is a failure the program reports";

  const std::string err = ReadFile(dir / "err");
  EXPECT_NE(err.find(c.expected + "\n"), std::string::npos) << err;
  for (const char byte : err) {
    const auto code = static_cast<unsigned char>(byte);
    EXPECT_TRUE(code >= 0x20 || code == '\n') << "control character " << int(code) << " in:\n" << err;
  }
  // Every line is one of the program's own, after its name.
  const std::string prefix = std::string(std::filesystem::path(c.program).filename()) + ": ";
  EXPECT_EQ(err.rfind(prefix, 0), 0u) << err;
}

const std::string kCsi = "x\x1b[31mRED";
const std::string kOsc = "/dev/nul\x1b]0;T\a";

INSTANTIATE_TEST_SUITE_P(
    Fault, ProgramLines,
    ::testing::Values(
        StandardErrorCase{"MergeFileName", ENVELOPE_MERGE_BINARY, {kCsi}, {},
                          "envelope-merge: x?[31mRED: No such file or directory"},
        StandardErrorCase{"MergeLpt1", ENVELOPE_MERGE_BINARY, {"one.txt"}, kOsc,
                          "envelope-merge: 0 envelopes printed to /dev/nul?]0;T?; 1 not printed (the same command prints it)"},
        StandardErrorCase{"MergeOption", ENVELOPE_MERGE_BINARY, {"--x\x1b[2J", "one.txt"}, {},
                          "envelope-merge: unknown option --x?[2J"},
        StandardErrorCase{"MergeTemplate", ENVELOPE_MERGE_BINARY, {"--line", "{Line 1\x1b[2J", "one.txt"}, {},
                          "envelope-merge: --line '{Line 1?[2J': a { without its }"},
        StandardErrorCase{"PreviewJobName", ENVELOPE_PREVIEW_BINARY, {kCsi, "out.pdf"}, {},
                          "envelope-preview: x?[31mRED: No such file or directory"},
        StandardErrorCase{"PreviewOption", ENVELOPE_PREVIEW_BINARY, {"--x\x1b[2J"}, {},
                          "envelope-preview: unknown option '--x?[2J'"}),
    [](const ::testing::TestParamInfo<StandardErrorCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace envelope::test
