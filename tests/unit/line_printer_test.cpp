#include "services/line_printer.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fake_printer_port.hpp"
#include "services/failure.hpp"

namespace envelope {
namespace {

using platform::PortStatus;
using test::FakePrinterPort;

struct Op {
  enum Kind { Write, WriteLine, Number } kind;
  std::string text;
  float number = 0;
};

Op W(std::string t) { return {Op::Write, std::move(t)}; }
Op L(std::string t) { return {Op::WriteLine, std::move(t)}; }
Op N(float v) { return {Op::Number, {}, v}; }

struct ChannelCase {
  const char* name;
  int startColumn;  // reached with printable bytes before the recording starts
  std::vector<Op> ops;
  std::string out;
  int column;
};

std::string X(std::size_t n) { return std::string(n, 'x'); }
const std::string kCrLf = "\r\n";

TEST(LinePrinterBytes, OperationsGiveTheseBytesAndColumn) {
  const ChannelCase cases[] = {
      {"empty line", 0, {L("")}, kCrLf, 0},
      {"empty line mid-line", 10, {L("")}, kCrLf, 0},
      {"ESC does not move the column", 0, {W("\x1B(s1P")}, "\x1B(s1P", 4},
      {"80 printable, line", 0, {L(X(80))}, X(80) + kCrLf + kCrLf, 0},
      {"80 printable, no line end", 0, {W(X(80))}, X(80) + kCrLf, 0},
      {"81 printable, line", 0, {L(X(81))}, X(80) + kCrLf + "x" + kCrLf, 0},
      {"161 printable at column 0: no line end first", 0, {W(X(161))}, X(80) + kCrLf + X(80) + kCrLf + "x", 1},
      {"79 printable", 0, {W(X(79))}, X(79), 79},
      {"4 bytes at 76 fit, then the automatic break", 76, {W("abcd")}, "abcd" + kCrLf, 0},
      {"4 bytes at 77 do not fit", 77, {W("abcd")}, kCrLf + "abcd", 4},
      {"4 bytes at 78 do not fit", 78, {W("abcd")}, kCrLf + "abcd", 4},
      {"3 bytes at 77 fit", 77, {W("abc")}, "abc" + kCrLf, 0},
      {"control bytes count in the item length", 78, {W("\x1B\x1B\x1B")}, kCrLf + "\x1B\x1B\x1B", 0},
      {"empty item at 79 gets no line end", 79, {W("")}, "", 79},
      {"one byte at 79 ends the line", 79, {W("y")}, "y" + kCrLf, 0},
      {"CR inside a text is CR LF and resets", 5, {W("ab\rcd")}, "ab\r\ncd", 2},
      {"LF inside a text is alone", 5, {W("ab\ncd")}, "ab\ncd", 9},
      {"CR LF inside a text", 0, {W("a\r\nb")}, "a\r\n\nb", 1},
      {"BS steps back", 5, {W("\b\b")}, "\b\b", 3},
      {"BS at column 0 stays", 0, {W("\ba")}, "\ba", 1},
      {"127 and the upper half are printable", 0, {W("\x7F\x80\xFF")}, "\x7F\x80\xFF", 3},
      {"TAB, FF, NUL leave the column", 7, {W(std::string("\t\f\0", 3))}, std::string("\t\f\0", 3), 7},
      {"number 40", 0, {N(40)}, " 40 ", 4},
      {"number -3", 0, {N(-3)}, "-3 ", 3},
      {"number as one item does not fit at 77", 77, {N(40)}, kCrLf + " 40 ", 4},
      {"number fits at 76 and ends the line", 76, {N(40)}, " 40 " + kCrLf, 0},
      {"items build a line", 0, {W("\x1B&a"), N(40), L("L")}, "\x1B&a 40 L\r\n", 0},
      {"break inside a long line then the rest", 0, {L(X(75)), L(X(85))},
       X(75) + kCrLf + X(80) + kCrLf + X(5) + kCrLf, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakePrinterPort port;
    LinePrinter printer(port);
    if (c.startColumn > 0) printer.PrinterWrite(X(static_cast<std::size_t>(c.startColumn)));
    ASSERT_EQ(printer.Column(), c.startColumn);
    port.bytes.clear();
    for (const auto& op : c.ops) {
      switch (op.kind) {
        case Op::Write: printer.PrinterWrite(op.text); break;
        case Op::WriteLine: printer.PrinterWriteLine(op.text); break;
        case Op::Number: printer.PrinterWriteNumber(op.number); break;
      }
    }
    EXPECT_EQ(port.bytes, c.out);
    EXPECT_EQ(printer.Column(), c.column);
    EXPECT_EQ(port.writeCalls - (c.startColumn > 0 ? static_cast<std::size_t>(c.startColumn) : 0), c.out.size())
        << "one write per byte";
  }
}

TEST(LinePrinterLifecycle, NothingSentNeverOpens) {
  FakePrinterPort port;
  {
    LinePrinter printer(port);
    printer.PrinterWrite("");
    EXPECT_FALSE(printer.IsOpen());
    printer.PrinterClose();
  }
  EXPECT_EQ(port.openCount, 0);
  EXPECT_EQ(port.closeCount, 0);
}

TEST(LinePrinterLifecycle, OpensOnTheFirstByteOnceAndClosesSendingNothing) {
  FakePrinterPort port;
  LinePrinter printer(port);
  printer.PrinterWrite("abc");
  EXPECT_TRUE(printer.IsOpen());
  printer.PrinterWriteLine("def");
  printer.PrinterWrite("mid-line");
  EXPECT_EQ(port.openCount, 1);
  const std::string before = port.bytes;
  printer.PrinterClose();
  printer.PrinterClose();
  EXPECT_FALSE(printer.IsOpen());
  EXPECT_EQ(port.closeCount, 1);
  EXPECT_EQ(port.bytes, before) << "no line end, form feed or reset at close";
  EXPECT_EQ(port.writesWhileClosed, 0u);
}

TEST(LinePrinterLifecycle, DestructionClosesAnOpenPort) {
  FakePrinterPort port;
  { LinePrinter(port).PrinterWrite("a"); }
  EXPECT_EQ(port.closeCount, 1);
  EXPECT_EQ(port.bytes, "a");
}

struct StatusKind {
  PortStatus status;
  std::string kind;
};

const StatusKind kStatusKinds[] = {
    {PortStatus::Unavailable, "Device unavailable"}, {PortStatus::Timeout, "Device timeout"},
    {PortStatus::OutOfPaper, "Out of paper"},        {PortStatus::Fault, "Device fault"},
    {PortStatus::PermissionDenied, "Permission denied"}, {PortStatus::IoError, "Device I/O error"},
};

std::string KindOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& f) {
    return KindText(f.Kind());
  }
  return "(no failure)";
}

// Whatever the port reports when it cannot open, the printer is unavailable.
TEST(LinePrinterFailure, AFailedOpenSendsNothingAndIsUnavailable) {
  for (const auto& entry : kStatusKinds) {
    FakePrinterPort port;
    port.openStatus = entry.status;
    LinePrinter printer(port);
    EXPECT_EQ(KindOf([&] { printer.PrinterWriteLine("abc"); }), "Device unavailable");
    EXPECT_FALSE(printer.IsOpen());
    EXPECT_EQ(port.writeCalls, 0u);
    EXPECT_EQ(port.openCount, 1);
  }
}

TEST(LinePrinterFailure, AFailedWriteStopsAtThatByteWithoutRetry) {
  for (const auto& [status, kind] : kStatusKinds) {
    FakePrinterPort port;
    port.FailAtWrite(3, status);
    LinePrinter printer(port);
    EXPECT_EQ(KindOf([&] { printer.PrinterWriteLine("abcdef"); }), kind);
    EXPECT_EQ(port.bytes, "ab");
    EXPECT_EQ(port.writeCalls, 3u) << "nothing after the failing byte, and no second try of it";
    printer.PrinterClose();
    EXPECT_EQ(port.closeCount, 1);
    EXPECT_EQ(port.writeCalls, 3u);
  }
}

std::string DetailOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& f) {
    return f.Detail();
  }
  return "(no failure)";
}

// The detail is the diagnostic line: the printer as the port describes it, the failure kind,
// and the port's reason when it has one.
TEST(LinePrinterFailure, TheDetailNamesThePrinterTheKindAndTheReason) {
  const struct {
    const char* description;
    const char* reason;
    bool failOpen;
    PortStatus status;
    const char* detail;
  } cases[] = {
      {"/dev/usb/lp0", "No such file or directory", true, PortStatus::Unavailable,
       "printer /dev/usb/lp0: Device unavailable: No such file or directory"},
      {"/dev/usb/lp0", "Permission denied", true, PortStatus::PermissionDenied,
       "printer /dev/usb/lp0: Device unavailable: Permission denied"},
      {"socket://printer.example:9100", "no byte accepted for 60 s", false, PortStatus::Timeout,
       "printer socket://printer.example:9100: Device timeout: no byte accepted for 60 s"},
      {"file:/tmp/x.prn", "File too large", false, PortStatus::IoError,
       "printer file:/tmp/x.prn: Device I/O error: File too large"},
      {"/dev/lp0", "", false, PortStatus::OutOfPaper, "printer /dev/lp0: Out of paper"},
      {"", "", false, PortStatus::Fault, "printer: Device fault"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.detail);
    FakePrinterPort port;
    port.description = c.description;
    port.reason = c.reason;
    if (c.failOpen) {
      port.openStatus = c.status;
    } else {
      port.FailAtWrite(2, c.status);
    }
    LinePrinter printer(port);
    EXPECT_EQ(DetailOf([&] { printer.PrinterWriteLine("abc"); }), c.detail);
  }
}

TEST(LinePrinterFailure, TheLfAfterACrCanFailToo) {
  FakePrinterPort port;
  port.FailAtWrite(3, PortStatus::OutOfPaper);
  LinePrinter printer(port);
  EXPECT_EQ(KindOf([&] { printer.PrinterWriteLine("a"); printer.PrinterWrite("b"); }), "Out of paper");
  EXPECT_EQ(port.bytes, "a\r");
  EXPECT_EQ(port.writeCalls, 3u);
}

TEST(LinePrinterFailure, TheAutomaticBreakCanFail) {
  FakePrinterPort port;
  port.FailAtWrite(81, PortStatus::Fault);
  LinePrinter printer(port);
  EXPECT_EQ(KindOf([&] { printer.PrinterWrite(X(100)); }), "Device fault");
  EXPECT_EQ(port.bytes, X(80));
  EXPECT_EQ(port.writeCalls, 81u);
}

// A port that can never work is refused by the start check, before any byte, and the port is
// never opened; a usable one passes it untouched.
TEST(LinePrinterFailure, TheStartCheckRefusesAPortThatCanNeverWork) {
  FakePrinterPort port;
  port.description = "pdf:x.pdf?foo=bar";
  port.reason = "unknown key foo";
  LinePrinter refused(port, false);
  EXPECT_EQ(DetailOf([&] { refused.CheckSetting(); }), "printer pdf:x.pdf?foo=bar: Device unavailable: unknown key foo");
  EXPECT_EQ(KindOf([&] { refused.CheckSetting(); }), "Device unavailable");
  EXPECT_EQ(port.openCount, 0);

  LinePrinter usable(port, true);
  EXPECT_EQ(DetailOf([&] { usable.CheckSetting(); }), "(no failure)");
  EXPECT_EQ(port.openCount, 0);
}

}  // namespace
}  // namespace envelope
