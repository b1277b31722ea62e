#include "job/failure_report.hpp"

#include <gtest/gtest.h>

#include <string>

#include "services/diagnostics.hpp"
#include "services/failure.hpp"

namespace envelope {
namespace {

TEST(FailureLine, IsTheProgramsNameAndTheDetailOnOneLine) {
  EXPECT_EQ(FailureLine(Failure(FailureKind::SettingsFile, "ENV.DAT: field 2: missing")), "envelope: ENV.DAT: field 2: missing\n");
  EXPECT_EQ(FailureLine(Failure(FailureKind::IllegalFunctionCall)), "envelope: Illegal function call\n") << "no detail: the kind";
}

// A directory, a file name or LPT1 can hold anything; on the terminal it must stay text.
TEST(FailureLine, ShowsWhatCouldActOnATerminalAsQuestionMarks) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain /tmp/letters", "plain /tmp/letters"},
      {"esc \x1b]0;owned\x07 end", "esc ?]0;owned? end"},
      {"line\nfeed\rreturn\ttab\x7f", "line?feed?return?tab?"},
      {"c1 \xc2\x9b" "31m", "c1 ?31m"},                       // U+009B, the one-character CSI
      {"lone \x9b" "31m", "lone ?31m"},                       // no UTF-8 at all
      {"cut \xe2\x94", "cut ??"},                             // a sequence cut short
      {"overlong \xc0\xaf", "overlong ??"},
      {"Ça, ½ and ░ stay", "Ça, ½ and ░ stay"},
      {"\xf0\x9f\x96\xa8 printer", "\xf0\x9f\x96\xa8 printer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Printable(c.text), c.shown);
  }
  EXPECT_EQ(FailureLine(Failure(FailureKind::SettingsFile, "ENV.DAT: not found in /tmp/\x1b[2J")),
            "envelope: ENV.DAT: not found in /tmp/?[2J\n");
}

}  // namespace
}  // namespace envelope
