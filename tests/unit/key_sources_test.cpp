/*
 * Runs the terminal and byte key sources against real descriptors: a raw pseudo-terminal for the
 * first, a pipe or a temporary file for the second. Tests write bytes at the far end and compare
 * the events that Next returns, checking KeyWaiting and DiscardWaiting in between. Signal events
 * arrive through FakeSignals, whose channel hands the source a descriptor to watch and a function
 * that takes the pending events. Next blocks until it has something to return, so the tests of
 * waking up run it on another thread and raise the event after a short sleep.
 */
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "key_event_printer.hpp"
#include "platform/keys/byte_key_source.hpp"
#include "platform/keys/key_decoder.hpp"
#include "platform/keys/key_sequences.hpp"
#include "platform/keys/terminal_key_source.hpp"

namespace envelope::platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr KeyEvent C(std::uint8_t c) { return KeyEvent::Char(c); }
constexpr KeyEvent N(Key k, std::uint8_t mods = 0) { return KeyEvent::Named(k, mods); }

// Sole owner of a descriptor, with -1 meaning none. Copying is deleted because two owners would
// close the same number twice.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Close(); }
  int get() const { return fd_; }
  // Resetting to -1 makes a second call harmless: the hangup test closes the master early, and by
  // the time the destructor runs that number may belong to another descriptor.
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Expects a single write to take all bytes. A failed ASSERT returns from this helper only, so the
// calling test carries on.
void WriteAll(int fd, const std::string& bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// Stands in for the process's signal events: a pipe that is readable while events wait.
class FakeSignals {
 public:
  FakeSignals() {
    int fds[2];
    // The drain loop in Channel reads until nothing is left, which would hang on a blocking pipe.
    // A constructor can't use ASSERT, hence the abort.
    if (pipe2(fds, O_NONBLOCK) != 0) std::abort();
    read_ = std::make_unique<Fd>(fds[0]);
    write_ = std::make_unique<Fd>(fds[1]);
  }
  // Stores the events before writing the wake-up byte, so a reader woken by the pipe finds them.
  // Raises that come before a take are merged: two of {1, false, false} give ctrlBreaks 2, while
  // the flags are or'ed.
  void Raise(SignalEvents events) {
    {
      std::lock_guard lock(pending_->mutex);
      pending_->events.ctrlBreaks += events.ctrlBreaks;
      pending_->events.resized |= events.resized;
      pending_->events.continued |= events.continued;
    }
    WriteAll(write_->get(), "!");
  }
  // The lambdas share ownership of the pending events but hold only the number of the read end, so
  // this object must outlive the source that uses the channel.
  SignalChannel Channel() {
    const int fd = read_->get();
    auto pending = pending_;
    return {[fd] { return fd; },
            [fd, pending] {
              char buf[64];
              // Empties the pipe before taking the events. A Raise in between then costs at most
              // one wake-up with nothing pending; in the other order its byte could be swallowed
              // while its events stayed behind.
              while (read(fd, buf, sizeof buf) > 0) {
              }
              std::lock_guard lock(pending->mutex);
              return std::exchange(pending->events, SignalEvents{});
            }};
  }

 private:
  std::unique_ptr<Fd> read_, write_;
  struct Pending {
    std::mutex mutex;
    SignalEvents events;
  };
  std::shared_ptr<Pending> pending_ = std::make_shared<Pending>();
};

class TerminalKeySourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    master_ = std::make_unique<Fd>(master);
    slave_ = std::make_unique<Fd>(slave);
    termios raw{};
    ASSERT_EQ(tcgetattr(slave, &raw), 0);
    // Without raw mode the terminal would hold input until a line end, echo it and turn CR into
    // LF, so the tests could not expect single keys or character 13.
    cfmakeraw(&raw);
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &raw), 0);
    keys_ = MakeTerminalKeySource(slave, [this] { ++repaints_; }, signals_.Channel(),
                                  BuiltInKeySequences());
  }

  void Type(const std::string& bytes) { WriteAll(master_->get(), bytes); }

  // Waits until typed bytes have reached the terminal's input queue, without reading them.
  void WaitUntilReadable() {
    pollfd p{slave_->get(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 2000), 1);
  }

  // Waits until a typed key is decoded.
  void WaitUntilWaiting() {
    const auto until = Clock::now() + 2s;
    while (!keys_->KeyWaiting() && Clock::now() < until) std::this_thread::sleep_for(1ms);
  }

  // Declared before keys_ and so destroyed after it, as are the descriptors, which keeps
  // everything the source uses open for its whole life.
  FakeSignals signals_;
  std::unique_ptr<Fd> master_, slave_;
  std::unique_ptr<KeySource> keys_;
  int repaints_ = 0;
};

TEST_F(TerminalKeySourceTest, TypeAheadComesInOrder) {
  EXPECT_TRUE(keys_->IsConsole());
  EXPECT_FALSE(keys_->KeyWaiting());
  // Mixes plain bytes, two escape sequences and the two UTF-8 bytes of é, which must come out as
  // the single character 130.
  Type("ab\x1b[1;5D\xc3\xa9\x1b[6~\r");
  WaitUntilWaiting();
  EXPECT_EQ(keys_->Next(), C('a'));
  EXPECT_EQ(keys_->Next(), C('b'));
  EXPECT_EQ(keys_->Next(), N(Key::Left, modifier::kCtrl));
  EXPECT_EQ(keys_->Next(), C(130));
  EXPECT_EQ(keys_->Next(), N(Key::PageDown));
  EXPECT_EQ(keys_->Next(), C(13));
  EXPECT_FALSE(keys_->KeyWaiting());
}

TEST_F(TerminalKeySourceTest, LoneEscIsTheEscKeyAfterTheTimeout) {
  Type("\x1b");
  const auto start = Clock::now();
  EXPECT_EQ(keys_->Next(), C(27));
  const auto waited = Clock::now() - start;
  // The lower bound fails if ESC is returned at once, the upper one if Next goes on waiting for
  // another byte.
  EXPECT_GE(waited, kEscapeTimeout - 5ms);
  EXPECT_LT(waited, 1s);
}

TEST_F(TerminalKeySourceTest, HeldEscIsNotWaitingUntilItsTimeout) {
  Type("\x1b");
  WaitUntilReadable();
  // This call also takes the ESC out of the kernel queue, so the next WaitUntilReadable really
  // waits for the "a".
  EXPECT_FALSE(keys_->KeyWaiting());  // may be the start of a sequence
  std::this_thread::sleep_for(kEscapeTimeout * 2);
  Type("a");  // after the timeout: a key of its own, not Alt-a
  WaitUntilReadable();
  EXPECT_TRUE(keys_->KeyWaiting());
  EXPECT_EQ(keys_->Next(), C(27));
  EXPECT_EQ(keys_->Next(), C('a'));
}

TEST_F(TerminalKeySourceTest, DiscardWaitingDropsQueuedAndDecodedKeys) {
  // Leaves input in three places: decoded keys, an unfinished sequence and, after "def", unread
  // bytes. Had the ESC [ survived the discard, the later "z" would be taken as part of a sequence.
  Type("abc\x1b[");
  WaitUntilWaiting();  // "abc" decoded, the ESC [ held
  Type("def");
  WaitUntilReadable();
  keys_->DiscardWaiting();
  EXPECT_FALSE(keys_->KeyWaiting());
  Type("z");
  EXPECT_EQ(keys_->Next(), C('z'));
}

TEST_F(TerminalKeySourceTest, CtrlBreakComesAfterTheKeysTypedBeforeIt) {
  // The trailing ESC could still begin a sequence, yet it must be delivered as a key before the
  // break.
  Type("ab\x1b");
  WaitUntilReadable();
  signals_.Raise({1, false, false});
  EXPECT_EQ(keys_->Next(), C('a'));
  EXPECT_EQ(keys_->Next(), C('b'));
  EXPECT_EQ(keys_->Next(), C(27));
  EXPECT_EQ(keys_->Next(), N(Key::CtrlBreak));
  EXPECT_FALSE(keys_->KeyWaiting());

  signals_.Raise({1, false, false});
  EXPECT_TRUE(keys_->KeyWaiting());
  EXPECT_EQ(keys_->Next(), N(Key::CtrlBreak));
}

TEST_F(TerminalKeySourceTest, ResizeAndContinueRepaintWithoutAKey) {
  signals_.Raise({0, true, false});
  // KeyWaiting handles the resize itself: it repaints and still reports no key.
  EXPECT_FALSE(keys_->KeyWaiting());
  EXPECT_EQ(repaints_, 1);
  auto next = std::async(std::launch::async, [this] { return keys_->Next(); });
  std::this_thread::sleep_for(20ms);
  signals_.Raise({0, false, true});
  std::this_thread::sleep_for(20ms);
  Type("q");
  ASSERT_EQ(next.wait_for(2s), std::future_status::ready);
  EXPECT_EQ(next.get(), C('q'));
  // The repaint ran on the other thread; get() has returned by now, so reading the plain int is no
  // race.
  EXPECT_EQ(repaints_, 2);
}

TEST_F(TerminalKeySourceTest, HangupIsAPromptAndLastingEndOfInput) {
  auto next = std::async(std::launch::async, [this] { return keys_->Next(); });
  std::this_thread::sleep_for(20ms);
  const auto start = Clock::now();
  master_->Close();
  ASSERT_EQ(next.wait_for(2s), std::future_status::ready);
  EXPECT_EQ(next.get(), N(Key::EndOfInput));
  EXPECT_LT(Clock::now() - start, 1s);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(keys_->Next(), N(Key::EndOfInput));
  // The end of input is not a waiting key, and discarding does not clear it.
  EXPECT_FALSE(keys_->KeyWaiting());
  keys_->DiscardWaiting();
  EXPECT_EQ(keys_->Next(), N(Key::EndOfInput));
}

TEST(TerminalKeySource, WorksBeforeTheSignalEventsExist) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  Fd m(master), s(slave);
  termios raw{};
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  // A channel with descriptor -1 and no events must not keep typed keys from arriving.
  auto keys = MakeTerminalKeySource(slave, [] {}, {[] { return -1; }, [] { return SignalEvents{}; }},
                                    BuiltInKeySequences());
  WriteAll(master, "x\x1b[B");
  EXPECT_EQ(keys->Next(), C('x'));
  EXPECT_EQ(keys->Next(), N(Key::Down));
}

class ByteKeySourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    read_ = std::make_unique<Fd>(fds[0]);
    write_ = std::make_unique<Fd>(fds[1]);
    keys_ = MakeByteKeySource(read_->get(), [this] { ++repaints_; }, signals_.Channel());
  }

  FakeSignals signals_;
  std::unique_ptr<Fd> read_, write_;
  std::unique_ptr<KeySource> keys_;
  int repaints_ = 0;
};

TEST_F(ByteKeySourceTest, EveryByteIsItsCharacterThenEndOfInput) {
  EXPECT_FALSE(keys_->IsConsole());
  EXPECT_FALSE(keys_->KeyWaiting());
  // The length is explicit because the text holds a NUL, where the string would otherwise end. The
  // bytes ESC [ A stay three characters here instead of becoming an arrow key.
  WriteAll(write_->get(), std::string("a\0\x1b[A\x7f\x08\xff\r\n", 10));
  EXPECT_TRUE(keys_->KeyWaiting());
  write_->Close();
  for (int b : {int{'a'}, 0, 27, int{'['}, int{'A'}, 127, 8, 255, 13, 10}) {
    EXPECT_EQ(keys_->Next(), C(static_cast<std::uint8_t>(b)));
  }
  EXPECT_EQ(keys_->Next(), N(Key::EndOfInput));
  EXPECT_EQ(keys_->Next(), N(Key::EndOfInput));
  EXPECT_FALSE(keys_->KeyWaiting());
}

TEST_F(ByteKeySourceTest, CtrlBreakAndRepaintWakeTheWait) {
  WriteAll(write_->get(), "ab");
  EXPECT_TRUE(keys_->KeyWaiting());
  signals_.Raise({1, true, false});
  EXPECT_EQ(keys_->Next(), C('a'));
  EXPECT_EQ(keys_->Next(), C('b'));
  EXPECT_EQ(keys_->Next(), N(Key::CtrlBreak));
  EXPECT_EQ(repaints_, 1);

  auto next = std::async(std::launch::async, [this] { return keys_->Next(); });
  std::this_thread::sleep_for(20ms);
  signals_.Raise({1, false, false});
  ASSERT_EQ(next.wait_for(2s), std::future_status::ready);
  EXPECT_EQ(next.get(), N(Key::CtrlBreak));
}

TEST_F(ByteKeySourceTest, DiscardWaitingDropsWhatWasRead) {
  WriteAll(write_->get(), "abc");
  EXPECT_TRUE(keys_->KeyWaiting());
  keys_->DiscardWaiting();
  WriteAll(write_->get(), "d");
  EXPECT_EQ(keys_->Next(), C('d'));
}

TEST(ByteKeySource, RegularFileIsWaitingUntilItsEnd) {
  char path[] = "/tmp/envelope-keys-XXXXXX";
  Fd file(mkstemp(path));
  ASSERT_GE(file.get(), 0);
  // The open descriptor keeps the file alive, and nothing is left behind when the test ends.
  unlink(path);
  std::string bytes;
  for (int i = 0; i < 10000; ++i) bytes += static_cast<char>('A' + i % 26);
  WriteAll(file.get(), bytes);
  // Writing moved the shared file offset to the end, where the source would find nothing.
  lseek(file.get(), 0, SEEK_SET);

  FakeSignals signals;
  auto keys = MakeByteKeySource(file.get(), [] {}, signals.Channel());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    ASSERT_TRUE(keys->KeyWaiting()) << i;
    ASSERT_EQ(keys->Next(), C(static_cast<std::uint8_t>(bytes[i]))) << i;
  }
  // A regular file polls as readable even at its end, so this answer has to come from trying to
  // read.
  EXPECT_FALSE(keys->KeyWaiting());
  EXPECT_EQ(keys->Next(), N(Key::EndOfInput));
}

}  // namespace
}  // namespace envelope::platform
