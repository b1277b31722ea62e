#include "platform/terminal/terminal.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "pty_pair.hpp"

namespace envelope::platform {
namespace {

using test::PtyPair;

TEST(Terminal, RawModeWhileItLivesAndTheModesFoundAfter) {
  PtyPair pty(25, 80);
  ASSERT_TRUE(pty.Ok());
  const termios before = pty.Modes();
  ASSERT_FALSE(test::IsRaw(before));
  {
    Terminal terminal(pty.Slave(), false);
    ASSERT_TRUE(terminal.EnterRawMode());
    EXPECT_TRUE(test::IsRaw(pty.Modes()));
    EXPECT_TRUE(test::SameModes(terminal.SavedModes(), before));
    terminal.RestoreModes();
    EXPECT_TRUE(test::SameModes(pty.Modes(), before));
    ASSERT_TRUE(terminal.EnterRawMode());  // again, e.g. after a stop
    EXPECT_TRUE(test::IsRaw(pty.Modes()));
  }
  EXPECT_TRUE(test::SameModes(pty.Modes(), before));
  EXPECT_NE(fcntl(pty.Slave(), F_GETFD), -1);  // not owned: still open
}

TEST(Terminal, SizeAndWriting) {
  PtyPair pty(30, 100);
  ASSERT_TRUE(pty.Ok());
  Terminal terminal(pty.Slave(), false);
  ASSERT_TRUE(terminal.Size().has_value());
  EXPECT_EQ(terminal.Size()->rows, 30);
  EXPECT_EQ(terminal.Size()->columns, 100);
  pty.Resize(0, 0);  // a terminal that tells nothing
  EXPECT_FALSE(terminal.Size().has_value());
  ASSERT_TRUE(terminal.EnterRawMode());
  const std::string big(20000, 'x');  // more than the pty holds at once: written as it drains
  std::string got;
  std::thread reader([&] { got = PtyPair::ReadAvailable(pty.Master(), std::chrono::milliseconds(300)); });
  EXPECT_TRUE(terminal.WriteAll(big + "\n"));
  reader.join();
  EXPECT_EQ(got, big + "\n");  // no output processing: LF stays LF
}

}  // namespace
}  // namespace envelope::platform
