#include "platform/printer/printer_port_factory.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "job/print_job.hpp"
#include "fake_printer_port.hpp"
#include "platform/printer/printer_target.hpp"
#include "services/failure.hpp"
#include "services/line_printer.hpp"
#include "temp_dir.hpp"

namespace envelope::platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const AddressLines kLines = {"Order Desk", "Box 42", "7 Main Street", "Rivertown", "North Region"};

// The bytes of one job, as the channel sends them to any port.
std::string ExpectedJob(const EnvelopeSettings& settings) {
  envelope::test::FakePrinterPort port;
  LinePrinter printer(port);
  PrintEnvelope(printer, settings, kLines);
  return port.bytes;
}

const EnvelopeSettings kSettings = {"PROPORTIONAL", 10.0f, 40.0f};

// Runs one job on `port` and returns the failure kind, or "" when it completed.
std::string RunJob(PrinterPort& port, const EnvelopeSettings& settings = kSettings) {
  LinePrinter printer(port);
  try {
    PrintEnvelope(printer, settings, kLines);
  } catch (const Failure& f) {
    printer.PrinterClose();
    return KindText(f.Kind());
  }
  printer.PrinterClose();
  return "";
}

// Passes everything through and notes what happened around the first failing write.
class RecordingPort : public PrinterPort {
 public:
  explicit RecordingPort(PrinterPort& inner) : inner_(inner) {}
  PortStatus Open() override { return inner_.Open(); }
  PortStatus WriteByte(std::uint8_t byte) override {
    if (failures > 0) ++writesAfterFailure;
    const PortStatus status = inner_.WriteByte(byte);
    if (status == PortStatus::Ok) {
      ++written;
    } else {
      ++failures;
    }
    return status;
  }
  void Close() override { inner_.Close(); }

  std::size_t written = 0;
  std::size_t failures = 0;
  std::size_t writesAfterFailure = 0;

 private:
  PrinterPort& inner_;
};

class TempDir : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return dir_ + "/" + name; }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  test::TempDir temp_;  // the test's own folder, removed with all in it at the end
  const std::string dir_ = temp_.Path().string();
};

TEST(PrinterTarget, Lpt1Forms) {
  using Kind = PrinterTarget::Kind;
  struct Case {
    const char* value;
    Kind kind;
    const char* where;  // path, or host
    std::uint16_t port;
  };
  const Case cases[] = {
      {nullptr, Kind::DefaultDevice, "", 9100},
      {"/dev/usb/lp0", Kind::Device, "/dev/usb/lp0", 9100},
      {"/dev/ttyS0", Kind::Device, "/dev/ttyS0", 9100},
      {"lp0", Kind::Device, "lp0", 9100},
      {"", Kind::Invalid, "", 9100},
      {"socket://printer.example", Kind::Socket, "printer.example", 9100},
      {"socket://192.0.2.7:9101", Kind::Socket, "192.0.2.7", 9101},
      {"socket://[::1]:631", Kind::Socket, "::1", 631},
      {"socket://[fe80::1]", Kind::Socket, "fe80::1", 9100},
      {"socket://host:65535", Kind::Socket, "host", 65535},
      {"socket://", Kind::Invalid, "", 9100},
      {"socket://:9100", Kind::Invalid, "", 9100},
      {"socket://host:", Kind::Invalid, "", 9100},
      {"socket://host:0", Kind::Invalid, "", 9100},
      {"socket://host:65536", Kind::Invalid, "", 9100},
      {"socket://host:91a0", Kind::Invalid, "", 9100},
      {"socket://[::1", Kind::Invalid, "", 9100},
      {"socket://[::1]x", Kind::Invalid, "", 9100},
      {"file:/tmp/envelope.prn", Kind::File, "/tmp/envelope.prn", 9100},
      {"file:///tmp/envelope.prn", Kind::File, "///tmp/envelope.prn", 9100},
      {"file:out.prn", Kind::File, "out.prn", 9100},
      {"ipp://printer.example/ipp/print", Kind::Ipp, "printer.example", 631},
      {"ipp://192.0.2.7:8631/printers/desk", Kind::Ipp, "192.0.2.7", 8631},
      {"ipps://[::1]/ipp/print", Kind::Ipp, "::1", 631},
      {"ipps://[::1]:8443", Kind::Ipp, "::1", 8443},
      {"ipp://Desk%20Printer._ipp._tcp.local/", Kind::Ipp, "Desk%20Printer._ipp._tcp.local", 631},
      {"ipp://", Kind::Invalid, "", 9100},
      {"ipp://host:0/ipp/print", Kind::Invalid, "", 9100},
      {"ipp:/host/ipp/print", Kind::Invalid, "", 9100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value == nullptr ? "(unset)" : c.value);
    const PrinterTarget t = ParsePrinterTarget(c.value);
    EXPECT_EQ(t.kind, c.kind);
    if (c.kind == Kind::Socket || c.kind == Kind::Ipp) {
      EXPECT_EQ(t.host, c.where);
      EXPECT_EQ(t.port, c.port);
    } else if (c.kind == Kind::Device || c.kind == Kind::File) {
      EXPECT_EQ(t.path, c.where);
    }
  }
}

TEST(PrinterPorts, AMalformedNetworkPrinterIsUnavailable) {
  auto port = MakePrinterPort("socket://host:0");
  EXPECT_EQ(port->Open(), PortStatus::Unavailable);
  EXPECT_EQ(port->Describe(), "socket://host:0") << "the value as given";
  EXPECT_EQ(port->Reason(), "not socket://HOST[:PORT] with a port from 1 to 65535");
}

// What the diagnostic line calls each printer.
TEST(PrinterPorts, EachPortDescribesItsPrinter) {
  EXPECT_EQ(MakePrinterPort("/dev/usb/lp0")->Describe(), "/dev/usb/lp0");
  EXPECT_EQ(MakePrinterPort("file:/tmp/x.prn")->Describe(), "file:/tmp/x.prn");
  EXPECT_EQ(MakePrinterPort("socket://printer.example")->Describe(), "socket://printer.example:9100");
  EXPECT_EQ(MakePrinterPort("socket://[::1]:9101")->Describe(), "socket://[::1]:9101");
  EXPECT_EQ(MakePrinterPort(nullptr)->Describe(), "/dev/lp0 or /dev/usb/lp0") << "before the first open";
}

TEST(PrinterPorts, AnUnknownHostGivesTheResolversReason) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int result = ::getaddrinfo("printer.invalid", "9100", &hints, &found);
  if (result == 0) {
    ::freeaddrinfo(found);
    GTEST_SKIP() << "this resolver knows printer.invalid";
  }
  auto port = MakePrinterPort("socket://printer.invalid");
  EXPECT_EQ(port->Open(), PortStatus::Unavailable);
  EXPECT_EQ(port->Reason(), ::gai_strerror(result));
}

TEST(PrinterPorts, WithoutLpt1AndWithoutPrinterDevicesThePrinterIsUnavailable) {
  struct stat st {};
  if (::stat("/dev/lp0", &st) == 0 || ::stat("/dev/usb/lp0", &st) == 0) GTEST_SKIP() << "this machine has a printer";
  auto port = MakePrinterPort(nullptr);
  EXPECT_EQ(port->Open(), PortStatus::Unavailable);
  EXPECT_EQ(port->Describe(), "/dev/usb/lp0") << "the last one tried";
  EXPECT_EQ(port->Reason(), std::strerror(ENOENT));
  EXPECT_EQ(RunJob(*port), "Device unavailable");
}

TEST(PrinterPorts, AMissingDeviceIsUnavailable) {
  auto port = MakePrinterPort("/dev/no-such-printer");
  EXPECT_EQ(port->Open(), PortStatus::Unavailable);
  EXPECT_EQ(port->Reason(), std::strerror(ENOENT));
  EXPECT_EQ(RunJob(*port), "Device unavailable");
}

TEST(PrinterPorts, DevFullIsOutOfPaperAtTheFirstByte) {
  auto inner = MakePrinterPort("/dev/full");
  RecordingPort port(*inner);
  EXPECT_EQ(RunJob(port), "Out of paper");
  EXPECT_EQ(inner->Reason(), std::strerror(ENOSPC));
  EXPECT_EQ(port.written, 0u);
  EXPECT_EQ(port.failures, 1u);
  EXPECT_EQ(port.writesAfterFailure, 0u);
}

TEST(PrinterPorts, DevNullTakesTheWholeJob) {
  auto inner = MakePrinterPort("/dev/null");
  RecordingPort port(*inner);
  EXPECT_EQ(RunJob(port), "");
  EXPECT_EQ(port.written, ExpectedJob(kSettings).size());
}

class PrinterFilePorts : public TempDir {};

TEST_F(PrinterFilePorts, APlainFileIsNoPrinterAndStaysUntouched) {
  const std::string path = Path("not-a-printer");
  WriteFile(path, "keep me");
  const timespec past[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), past, 0), 0);
  auto port = MakePrinterPort(path.c_str());
  EXPECT_EQ(port->Open(), PortStatus::Unavailable);
  EXPECT_EQ(port->Reason(), "not a character device");
  EXPECT_EQ(RunJob(*port), "Device unavailable");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1'000'000'000);
  EXPECT_EQ(ReadFile(path), "keep me");
}

TEST_F(PrinterFilePorts, ACaptureFileGetsTheJobByteForByte) {
  const std::string path = Path("job.prn");
  WriteFile(path, std::string(1000, 'o'));  // truncated at the first byte
  const std::string value = "file:" + path;
  auto port = MakePrinterPort(value.c_str());
  EXPECT_EQ(ReadFile(path).size(), 1000u) << "making the port opens nothing";
  EXPECT_EQ(RunJob(*port), "");
  EXPECT_EQ(ReadFile(path), ExpectedJob(kSettings));
}

TEST_F(PrinterFilePorts, ACaptureFileIsCreatedOnlyByTheFirstByte) {
  const std::string path = Path("new.prn");
  const std::string value = "file:" + path;
  auto port = MakePrinterPort(value.c_str());
  {
    LinePrinter printer(*port);
    printer.PrinterWrite("");
    printer.PrinterClose();
  }
  struct stat st {};
  EXPECT_NE(::stat(path.c_str(), &st), 0) << "a run that prints nothing creates nothing";
  EXPECT_EQ(RunJob(*port), "");
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0133, 0u) << "no execute bits, no write for others";
}

TEST_F(PrinterFilePorts, ACaptureFileInAMissingDirectoryIsUnavailable) {
  const std::string value = "file:" + Path("no/such/dir.prn");
  auto port = MakePrinterPort(value.c_str());
  EXPECT_EQ(port->Open(), PortStatus::Unavailable);
  EXPECT_EQ(port->Reason(), std::strerror(ENOENT));
}

// A pseudo-terminal standing in for a serial printer; the test reads the master side.
class SerialPrinter : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[256];
    ASSERT_EQ(::openpty(&master_, &slave_, name, nullptr, nullptr), 0);
    path_ = name;
    termios cooked{};
    ASSERT_EQ(::tcgetattr(slave_, &cooked), 0);
    cooked.c_oflag |= OPOST | ONLCR;  // the translation raw mode must turn off
    cooked.c_lflag |= ICANON | ECHO;
    ASSERT_EQ(::tcsetattr(slave_, TCSANOW, &cooked), 0);
  }
  void TearDown() override {
    ::close(master_);
    ::close(slave_);
  }
  std::string ReadMaster(std::size_t count) const {
    std::string bytes;
    const auto deadline = Clock::now() + 5s;
    while (bytes.size() < count && Clock::now() < deadline) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buf[4096];
      const ssize_t got = ::read(master_, buf, sizeof buf);
      if (got <= 0) break;
      bytes.append(buf, static_cast<std::size_t>(got));
    }
    return bytes;
  }
  tcflag_t SlaveOutputFlags() const {
    termios t{};
    EXPECT_EQ(::tcgetattr(slave_, &t), 0);
    return t.c_oflag;
  }
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

TEST_F(SerialPrinter, RawModeTheExactBytesAndTheModeGivenBack) {
  auto port = MakePrinterPort(path_.c_str());
  ASSERT_EQ(port->Open(), PortStatus::Ok);
  termios t{};
  ASSERT_EQ(::tcgetattr(slave_, &t), 0);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
  port->Close();
  EXPECT_NE(SlaveOutputFlags() & OPOST, 0u) << "closing puts the line's mode back";

  const std::string expected = ExpectedJob(kSettings);
  EXPECT_EQ(RunJob(*port), "");
  EXPECT_EQ(ReadMaster(expected.size()), expected) << "CR LF unchanged";
  pollfd p{master_, POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 100), 0) << "nothing added";
}

TEST_F(SerialPrinter, ALineThatTakesNoMoreBytesTimesOut) {
  PrinterPortTimeouts timeouts;
  timeouts.notReady = 200ms;
  auto inner = MakePrinterPort(path_.c_str(), timeouts);
  RecordingPort port(*inner);
  const auto start = Clock::now();
  EXPECT_EQ(RunJob(port, {"PROPORTIONAL", 1e6f, 40.0f}), "Device timeout");  // nobody reads
  EXPECT_EQ(inner->Reason(), "no byte accepted for 200 ms");
  EXPECT_GE(Clock::now() - start, 200ms);
  EXPECT_LT(Clock::now() - start, 10s);
  EXPECT_EQ(port.failures, 1u);
  EXPECT_EQ(port.writesAfterFailure, 0u);
  EXPECT_GT(port.written, 0u);
  EXPECT_EQ(ReadMaster(port.written), ExpectedJob({"PROPORTIONAL", 1e6f, 40.0f}).substr(0, port.written))
      << "what the line took arrives, in order";
}

// An AppSocket printer on the loopback interface, served by one thread. Every wait in it is
// bounded, and Finish() stops it.
class LoopbackPrinter {
 public:
  enum class Behaviour {
    ReadAll,        // reads until the client shuts down, then hangs up
    HangUpAfter,    // reads `count` bytes, then resets the connection
    StopReading,    // accepts and reads nothing
    NeverHangUp,    // reads until the client shuts down, then keeps the connection open
    ResetUnread,    // lets the bytes arrive, reads none of them, and resets the connection
  };

  // Serves `connections` connections one after the other, each as `behaviour` says.
  explicit LoopbackPrinter(Behaviour behaviour, std::size_t count = 0, int receiveBuffer = 0, int connections = 1)
      : behaviour_(behaviour), count_(count), connections_(connections) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receiveBuffer > 0) ::setsockopt(listen_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listen_, 1);
    socklen_t length = sizeof address;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    if (::pipe2(stop_, O_CLOEXEC) != 0) std::abort();
    thread_ = std::thread([this] { Serve(); });
  }
  // Serves one connection per entry, in order, each as its entry says.
  LoopbackPrinter(std::vector<Behaviour> behaviours, std::size_t count)
      : LoopbackPrinter(behaviours.front(), count, 0, static_cast<int>(behaviours.size())) {
    std::lock_guard lock(mutex_);
    behaviours_ = std::move(behaviours);
  }
  ~LoopbackPrinter() { Finish(); }

  std::string Uri() const { return "socket://127.0.0.1:" + std::to_string(port_); }
  bool HungUp() const { return hungUp_; }
  int HangUps() const { return hangUps_; }

  // Stops serving; every byte received, over all connections.
  std::string Finish() {
    if (thread_.joinable()) {
      (void)!::write(stop_[1], "x", 1);
      thread_.join();
      ::close(listen_);
      ::close(stop_[0]);
      ::close(stop_[1]);
    }
    std::string all;
    for (const std::string& bytes : connectionBytes_) all += bytes;
    return all;
  }
  // After Finish: what each connection brought.
  const std::vector<std::string>& Connections() const { return connectionBytes_; }

 private:
  // Waits for `fd` to be readable; false on stop or after 20 s.
  bool WaitReadable(int fd) const {
    pollfd p[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    return ::poll(p, 2, 20'000) > 0 && (p[0].revents & POLLIN) && !(p[1].revents & POLLIN);
  }
  void WaitForStop() const {
    pollfd p{stop_[0], POLLIN, 0};
    ::poll(&p, 1, 20'000);
  }
  void Serve() {
    for (int i = 0; i < connections_; ++i) {
      if (!WaitReadable(listen_)) return;
      const int connection = ::accept(listen_, nullptr, nullptr);
      if (connection < 0) return;
      connectionBytes_.emplace_back();
      Behaviour behaviour = behaviour_;
      {
        std::lock_guard lock(mutex_);
        if (static_cast<std::size_t>(i) < behaviours_.size()) behaviour = behaviours_[i];
      }
      ServeOne(connection, behaviour, connectionBytes_.back());
    }
  }
  void ServeOne(int connection, Behaviour behaviour, std::string& received) {
    if (behaviour == Behaviour::StopReading) {
      WaitForStop();
    } else if (behaviour == Behaviour::ResetUnread) {
      // The envelope's few bytes are in by the time the client waits for the hang-up.
      if (WaitReadable(connection)) std::this_thread::sleep_for(100ms);
      const linger reset{1, 0};
      ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    } else {
      char buf[65536];
      for (;;) {
        std::size_t want = sizeof buf;
        if (behaviour == Behaviour::HangUpAfter) {
          if (received.size() >= count_) break;
          want = std::min(want, count_ - received.size());
        }
        if (!WaitReadable(connection)) break;
        const ssize_t got = ::read(connection, buf, want);
        if (got <= 0) break;
        received.append(buf, static_cast<std::size_t>(got));
      }
      if (behaviour == Behaviour::HangUpAfter) {
        const linger reset{1, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
      }
      if (behaviour == Behaviour::NeverHangUp) WaitForStop();
    }
    hungUp_ = true;
    ++hangUps_;
    ::close(connection);
  }

  Behaviour behaviour_;
  std::size_t count_;
  int connections_;
  int listen_ = -1;
  int stop_[2] = {-1, -1};
  std::uint16_t port_ = 0;
  std::vector<std::string> connectionBytes_;
  std::mutex mutex_;
  std::vector<Behaviour> behaviours_;
  std::atomic<bool> hungUp_ = false;
  std::atomic<int> hangUps_ = 0;
  std::thread thread_;
};

TEST(NetworkPrinter, GetsTheJobByteForByteAndTheSendingSideIsShutDown) {
  LoopbackPrinter printer(LoopbackPrinter::Behaviour::ReadAll);
  auto port = MakePrinterPort(printer.Uri().c_str());
  EXPECT_EQ(RunJob(*port), "");
  EXPECT_TRUE(printer.HungUp()) << "close waits for the printer to hang up after the shutdown";
  EXPECT_EQ(printer.Finish(), ExpectedJob(kSettings));
}

// An AppSocket printer serves one connection at a time and drops idle ones: every envelope has
// a connection of its own, made at its first byte and ended at its job boundary.
TEST(NetworkPrinter, EachEnvelopeHasAConnectionOfItsOwn) {
  LoopbackPrinter printer(LoopbackPrinter::Behaviour::ReadAll, 0, 0, 2);
  auto port = MakePrinterPort(printer.Uri().c_str());
  LinePrinter channel(*port);
  PrintEnvelope(channel, kSettings, kLines);
  channel.EndJob();
  EXPECT_EQ(printer.HangUps(), 1) << "the job boundary ends the connection and waits for the hang-up";
  PrintEnvelope(channel, {"COURIER", 2.0f, 10.0f}, kLines);
  channel.EndJob();
  EXPECT_EQ(printer.HangUps(), 2);
  channel.PrinterClose();
  printer.Finish();
  ASSERT_EQ(printer.Connections().size(), 2u);
  EXPECT_EQ(printer.Connections()[0], ExpectedJob(kSettings));
  EXPECT_EQ(printer.Connections()[1], ExpectedJob({"COURIER", 2.0f, 10.0f}));
}

TEST(NetworkPrinter, APrinterGoneBeforeTheNextEnvelopeIsUnavailableAtItsFirstByte) {
  auto printer = std::make_unique<LoopbackPrinter>(LoopbackPrinter::Behaviour::ReadAll);
  auto port = MakePrinterPort(printer->Uri().c_str());
  LinePrinter channel(*port);
  PrintEnvelope(channel, kSettings, kLines);
  channel.EndJob();
  EXPECT_EQ(printer->Finish(), ExpectedJob(kSettings));
  printer.reset();  // nothing listens on the port any more
  try {
    channel.PrinterWrite("x");
    FAIL() << "the second envelope printed to nobody";
  } catch (const Failure& f) {
    EXPECT_STREQ(KindText(f.Kind()), "Device unavailable");
  }
}

TEST(NetworkPrinter, HangingUpMidJobEndsItWithNothingAfterTheFault) {
  // Twenty million bytes: far more than the connection can hold before the reset comes back.
  const EnvelopeSettings settings = {"PROPORTIONAL", 1e7f, 40.0f};
  constexpr std::size_t kTaken = 5000;
  LoopbackPrinter printer(LoopbackPrinter::Behaviour::HangUpAfter, kTaken);
  auto inner = MakePrinterPort(printer.Uri().c_str());
  RecordingPort port(*inner);
  EXPECT_EQ(RunJob(port, settings), "Device I/O error");
  EXPECT_TRUE(inner->Reason() == std::strerror(ECONNRESET) || inner->Reason() == std::strerror(EPIPE))
      << inner->Reason();
  EXPECT_EQ(port.failures, 1u);
  EXPECT_EQ(port.writesAfterFailure, 0u);
  EXPECT_GE(port.written, kTaken);
  const std::string start = ExpectedJob({"PROPORTIONAL", 3000.0f, 40.0f}).substr(0, kTaken);  // the same first bytes
  EXPECT_EQ(printer.Finish(), start);
}

// A printer that resets the connection of the second envelope instead of hanging up has not
// printed it, whether it read none of its bytes or only the first ones: that envelope fails.
TEST(NetworkPrinter, AResetBeforeTheHangUpFailsTheEnvelope) {
  using B = LoopbackPrinter::Behaviour;
  for (const B second : {B::ResetUnread, B::HangUpAfter}) {
    SCOPED_TRACE(second == B::ResetUnread ? "reset without reading" : "reset after reading part");
    LoopbackPrinter printer({B::ReadAll, second}, 20);
    auto port = MakePrinterPort(printer.Uri().c_str());
    LinePrinter channel(*port);
    PrintEnvelope(channel, kSettings, kLines);
    channel.EndJob();
    try {
      PrintEnvelope(channel, kSettings, kLines);
      channel.EndJob();
      FAIL() << "a reset envelope counted as printed";
    } catch (const Failure& f) {
      EXPECT_STREQ(KindText(f.Kind()), "Device I/O error");
      // Bytes still being sent when the reset comes back meet it as a broken pipe.
      const bool whileSending = second == B::HangUpAfter && port->Reason() == std::strerror(EPIPE);
      EXPECT_TRUE(port->Reason() == std::strerror(ECONNRESET) || whileSending) << port->Reason();
    }
    channel.PrinterClose();
    printer.Finish();
    ASSERT_EQ(printer.Connections().size(), 2u);
    EXPECT_EQ(printer.Connections()[0], ExpectedJob(kSettings));
    EXPECT_EQ(printer.Connections()[1], second == B::ResetUnread ? "" : ExpectedJob(kSettings).substr(0, 20));
  }
}

TEST(NetworkPrinter, APrinterThatStopsReadingTimesOut) {
  const EnvelopeSettings settings = {"PROPORTIONAL", 1e7f, 40.0f};
  LoopbackPrinter printer(LoopbackPrinter::Behaviour::StopReading, 0, 4096);
  PrinterPortTimeouts timeouts;
  timeouts.notReady = 300ms;
  timeouts.closeDrain = 100ms;
  auto inner = MakePrinterPort(printer.Uri().c_str(), timeouts);
  RecordingPort port(*inner);
  const auto start = Clock::now();
  EXPECT_EQ(RunJob(port, settings), "Device timeout");
  EXPECT_EQ(inner->Reason(), "no byte accepted for 300 ms");
  EXPECT_LT(Clock::now() - start, 20s);
  EXPECT_EQ(port.failures, 1u);
  EXPECT_EQ(port.writesAfterFailure, 0u);
  EXPECT_LT(port.written, 20'000'000u);
}

TEST(NetworkPrinter, CloseWaitsForTheHangUpOnlySoLong) {
  LoopbackPrinter printer(LoopbackPrinter::Behaviour::NeverHangUp);
  PrinterPortTimeouts timeouts;
  timeouts.closeDrain = 300ms;
  auto port = MakePrinterPort(printer.Uri().c_str(), timeouts);
  ASSERT_EQ(port->Open(), PortStatus::Ok);
  ASSERT_EQ(port->WriteByte('A'), PortStatus::Ok);
  const auto start = Clock::now();
  port->Close();
  const auto took = Clock::now() - start;
  EXPECT_GE(took, 250ms);
  EXPECT_LT(took, 3s);
  EXPECT_EQ(printer.Finish(), "A");
}

TEST(NetworkPrinter, ARefusedConnectionIsUnavailable) {
  std::uint16_t freePort;
  {
    LoopbackPrinter probe(LoopbackPrinter::Behaviour::ReadAll);
    freePort = static_cast<std::uint16_t>(std::stoi(probe.Uri().substr(probe.Uri().rfind(':') + 1)));
  }
  const std::string uri = "socket://127.0.0.1:" + std::to_string(freePort);
  auto port = MakePrinterPort(uri.c_str());
  EXPECT_EQ(port->Open(), PortStatus::Unavailable);
  EXPECT_EQ(port->Describe(), uri);
  EXPECT_EQ(port->Reason(), std::strerror(ECONNREFUSED));
}

TEST(NetworkPrinter, NoAnswerWithinTheConnectTimeIsUnavailable) {
  // A listener that is never accepted from: once its queue is full, further connection
  // attempts get no answer.
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 0), 0);
  socklen_t length = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string uri = "socket://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  PrinterPortTimeouts timeouts;
  timeouts.connect = 300ms;
  timeouts.closeDrain = 10ms;
  std::vector<std::unique_ptr<PrinterPort>> ports;
  PortStatus status = PortStatus::Ok;
  const auto start = Clock::now();
  for (int i = 0; i < 4 && status == PortStatus::Ok; ++i) {
    ports.push_back(MakePrinterPort(uri.c_str(), timeouts));
    status = ports.back()->Open();
  }
  EXPECT_EQ(status, PortStatus::Unavailable);
  EXPECT_EQ(ports.back()->Reason(), "no answer within 300 ms");
  EXPECT_LT(Clock::now() - start, 5s);
  ports.clear();
  ::close(listener);
}

}  // namespace
}  // namespace envelope::platform
