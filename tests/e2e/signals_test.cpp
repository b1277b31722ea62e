// Ends from outside: the terminal gets its modes and a visible cursor back.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>

#include <string>

#include "e2e.hpp"

namespace envelope::test {
namespace {

class SignalFromOutside : public ::testing::TestWithParam<int> {};

TEST_P(SignalFromOutside, RestoresTheTerminal) {
  TempDir dir;
  dir.Write("ENV.DAT", kStandardSettings);
  PtyOptions options;
  options.workingDirectory = dir.Path();
  PtySession session(options);
  // Only once the program has taken the keyboard and drawn its screen is there something to undo.
  ASSERT_TRUE(session.WaitUntil([&] { return InRawMode(session.TermiosNow()); }, kDefaultTimeout,
                                "the keyboard in raw mode"));
  ASSERT_TRUE(session.WaitForQuiet());
  ASSERT_TRUE(session.IsRunning()) << "the program should be waiting for input";

  session.Signal(GetParam());
  EXPECT_NE(session.WaitForExit(), kStillRunning);
  EXPECT_TRUE(TermiosRestored(session));
  EXPECT_EQ(LastCursorVisibility(session.Output()), true);
  EXPECT_TRUE(session.Screen().CursorVisible());
  EXPECT_EQ(session.Screen().Shape(), CursorShape::Block);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalFromOutside, ::testing::Values(SIGTERM, SIGHUP, SIGQUIT),
                         [](const auto& info) { return std::string("SIG") + sigabbrev_np(info.param); });

}  // namespace
}  // namespace envelope::test
