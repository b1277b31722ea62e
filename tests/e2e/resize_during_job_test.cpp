// A size change while a long job goes to the printer is repainted at once, not after the job:
// with a printer that takes bytes slowly (a FIFO read a little at a time) and with one that
// takes none at all (a network printer that never reads, the program waiting for it).
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "e2e.hpp"
#include "program_on_terminal.hpp"

namespace envelope::test {
namespace {

using namespace std::chrono_literals;

// 1,000,000 empty lines: a job of 2 MB, far more than the printer takes during the test.
constexpr std::string_view kLongJobSettings = "PROPORTIONAL\r\n1000000\r\n40\r\n";

// The printer side of the test.
class SlowPrinter {
 public:
  virtual ~SlowPrinter() = default;
  virtual std::string Lpt1() const = 0;
  // Once the program runs (descriptors opened before are also the terminal session's).
  virtual void Attach() {}
  // Called over and over while the test waits: true once the job has begun to arrive and the
  // program is busy sending it. The printer takes what it takes here.
  virtual bool Busy() = 0;
};

// A FIFO whose reader takes 256 bytes at a time: the program sends byte after byte and waits
// whenever the pipe is full.
class FifoPrinter final : public SlowPrinter {
 public:
  explicit FifoPrinter(const TempDir& dir) : path_(dir / "printer.fifo") { mkfifo(path_.c_str(), 0644); }
  std::string Lpt1() const override { return "file:" + path_.string(); }
  void Attach() override { reader_ = UniqueFd(open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)); }
  bool Busy() override {
    char buffer[256];
    if (read(reader_.Get(), buffer, sizeof buffer) > 0) received_ = true;
    return received_;
  }

 private:
  std::filesystem::path path_;
  UniqueFd reader_;
  bool received_ = false;
};

// A network printer that accepts the connection and never reads: once the socket buffers are
// full the program waits for the printer to become ready.
class DeafNetworkPrinter final : public SlowPrinter {
 public:
  DeafNetworkPrinter() : listener_(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {
    // A small receive buffer, taken over by the connection: the kernel's tuning may otherwise
    // grow it past the whole job (tcp_rmem allows 32 MB here), which then never waits.
    const int receiveBuffer = 16 * 1024;
    setsockopt(listener_.Get(), SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A small fixed window: a receive buffer left to grow on its own (up to 32 MB on loopback)
    // could take the whole job while the program was kept off the processor for a moment.
    const int window = 16384;
    setsockopt(listener_.Get(), SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
    if (bind(listener_.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_.Get(), 1) != 0) {
      return;
    }
    socklen_t length = sizeof address;
    getsockname(listener_.Get(), reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  std::string Lpt1() const override { return "socket://127.0.0.1:" + std::to_string(port_); }
  // Busy once bytes are queued and their number has stood still for a while: the program waits.
  bool Busy() override {
    if (!connection_.IsOpen()) connection_ = UniqueFd(accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!connection_.IsOpen()) return false;
    int queued = 0;
    ioctl(connection_.Get(), SIOCINQ, &queued);
    const auto now = std::chrono::steady_clock::now();
    if (queued != lastQueued_) {
      lastQueued_ = queued;
      lastChange_ = now;
      return false;
    }
    return queued > 0 && now - lastChange_ > 300ms;
  }

 private:
  UniqueFd listener_;
  UniqueFd connection_;
  int port_ = 0;
  int lastQueued_ = -1;
  std::chrono::steady_clock::time_point lastChange_{};
};

struct PrinterCase {
  const char* name;
  std::function<std::unique_ptr<SlowPrinter>(const TempDir&)> make;
};

class ResizeDuringJob : public ::testing::TestWithParam<PrinterCase> {};

// The job goes on after the repaint; closing the printer's end then fails it, and the program
// ends as after any printer fault, with status 1.
TEST_P(ResizeDuringJob, RepaintsBeforeTheJobEnds) {
  ProgramOnTerminal program(kLongJobSettings);
  std::unique_ptr<SlowPrinter> printer = GetParam().make(program.Dir());
  program.Options().environment["LPT1"] = printer->Lpt1();
  ASSERT_TRUE(program.StartAtFirstPrompt());
  PtySession& session = program.Session();
  printer->Attach();
  session.Send("a\rb\rc\rd\re\ry");
  ASSERT_TRUE(session.WaitUntil([&] { return printer->Busy(); }, 10s, "the job on its way"));
  // The screen as the program left it for the job: the printer may take the first bytes before
  // the terminal has shown the last keys' echo.
  ASSERT_TRUE(session.WaitForText(18, 5, "OK to Print Y/N"));
  ASSERT_TRUE(session.WaitForQuiet());
  const std::vector<std::string> before = session.Screen().TextRows();
  const std::size_t written = session.Output().size();

  session.Resize(30, 100);
  // The whole screen again at the new size: the image at the top left, the rest black.
  const VtScreen& screen = session.Screen();
  ASSERT_TRUE(session.WaitUntil(
      [&] {
        printer->Busy();
        if (session.Output().size() <= written || screen.CellAt(30, 100).colours.bg != 0 ||
            screen.CellAt(1, 81).colours.bg != 0 || screen.CellAt(12, 81).colours.bg != 0) {
          return false;
        }
        for (int row = 1; row <= 25; ++row) {
          if (screen.TextAt(row, 1, 80) != before[static_cast<std::size_t>(row - 1)]) return false;
        }
        return true;
      },
      3s, "the repaint at 30 x 100"));
  EXPECT_TRUE(session.IsRunning()) << "the job should still be on its way";
  for (int row = 1; row <= 30; ++row) {
    if (row <= 25) {
      EXPECT_EQ(screen.TextAt(row, 1, 80), before[row - 1]) << "row " << row;
    }
    EXPECT_EQ(screen.TextAt(row, row <= 25 ? 81 : 1, row <= 25 ? 20 : 100), std::string(row <= 25 ? 20 : 100, ' '))
        << "row " << row;
  }

  printer.reset();  // the printer goes away in the middle of the job
  EXPECT_EQ(session.WaitForExit(10s), Exited(1));
  EXPECT_TRUE(TermiosRestored(session));
}

INSTANTIATE_TEST_SUITE_P(
    Printers, ResizeDuringJob,
    ::testing::Values(PrinterCase{"SlowFifo", [](const TempDir& dir) { return std::make_unique<FifoPrinter>(dir); }},
                      PrinterCase{"NotReadyNetworkPrinter",
                                  [](const TempDir&) { return std::make_unique<DeafNetworkPrinter>(); }}),
    [](const ::testing::TestParamInfo<PrinterCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace envelope::test
