#include "job/print_job.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "fake_printer_port.hpp"
#include "services/failure.hpp"

namespace envelope {
namespace {

using platform::PortStatus;
using test::FakePrinterPort;

std::string FromHex(const char* hex) {
  std::string bytes;
  for (const char* p = hex; *p != '\0';) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    bytes += static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16));
    p += 2;
  }
  return bytes;
}

std::string Repeat(const std::string& s, std::size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

const AddressLines kExampleLines = {"Order Desk", "Box 42", "7 Main Street", "Rivertown", "North Region"};
const EnvelopeSettings kExampleSettings = {"PROPORTIONAL", 10.0f, 40.0f};

// The worked example, byte for byte.
const std::string kExampleJob = FromHex(
    "1B 28 73 31 50 0D 0A"
    "1B 28 73 34 31 30 31 54 0D 0A"
    "1B 26 6C 31 4F 0D 0A"
    "0D 0A 0D 0A 0D 0A 0D 0A 0D 0A 0D 0A 0D 0A 0D 0A 0D 0A 0D 0A"
    "1B 26 61 20 34 30 20 4C 0D 0A"
    "4F 72 64 65 72 20 44 65 73 6B 0D 0A"
    "42 6F 78 20 34 32 0D 0A"
    "37 20 4D 61 69 6E 20 53 74 72 65 65 74 0D 0A"
    "52 69 76 65 72 74 6F 77 6E 0D 0A"
    "4E 6F 72 74 68 20 52 65 67 69 6F 6E 0D 0A"
    "1B 26 6C 30 48 0D 0A"
    "1B 45 0D 0A");

const std::string kFixedFont = FromHex("1B 28 73 30 50 0D 0A 1B 28 73 33 54 0D 0A");
const std::string kProportionalFont = kExampleJob.substr(0, 17);
const std::string kLandscape = "\x1B&l1O\r\n";
const std::string kEjectReset = "\x1B&l0H\r\n\x1B" "E\r\n";

std::string Job(const EnvelopeSettings& settings, const AddressLines& lines) {
  FakePrinterPort port;
  LinePrinter printer(port);
  PrintEnvelope(printer, settings, lines);
  EXPECT_EQ(printer.Column(), 0);
  return port.bytes;
}

TEST(PrintJob, WorkedExample) {
  ASSERT_EQ(kExampleJob.size(), 125u);
  FakePrinterPort port;
  LinePrinter printer(port);
  PrintEnvelope(printer, kExampleSettings, kExampleLines);
  EXPECT_EQ(port.bytes, kExampleJob);
  EXPECT_EQ(port.writeCalls, 125u);
  EXPECT_EQ(port.openCount, 1);
  EXPECT_EQ(port.closeCount, 0) << "the printer stays open after the job";
}

TEST(PrintJob, OnlyTheExactWordProportionalGivesTheProportionalFont) {
  const std::string rest = kExampleJob.substr(kProportionalFont.size());
  for (const char* mode : {"", "FIXED", "PROPORTIONAL ", "PROPORTIONA", "proportional", "XPROPORTIONAL"}) {
    const EnvelopeSettings settings = {mode, 10.0f, 40.0f};
    EXPECT_EQ(Job(settings, kExampleLines), kFixedFont + rest) << '"' << mode << '"';
  }
}

TEST(PrintJob, TwoEnvelopesInOneRunGetTheSameBytesOnOneOpening) {
  for (const char* mode : {"PROPORTIONAL", "COURIER"}) {
    const EnvelopeSettings settings = {mode, 10.0f, 40.0f};
    const std::string one = Job(settings, kExampleLines);
    FakePrinterPort port;
    LinePrinter printer(port);
    PrintEnvelope(printer, settings, kExampleLines);
    PrintEnvelope(printer, settings, kExampleLines);
    EXPECT_EQ(port.bytes, one + one);
    EXPECT_EQ(port.openCount, 1);
  }
}

std::string BlankLinesOf(float blankLines) {
  const std::string job = Job({"PROPORTIONAL", blankLines, 40.0f}, kExampleLines);
  const std::string head = kProportionalFont + kLandscape;
  const std::string tail = kExampleJob.substr(head.size() + 20);
  EXPECT_EQ(job.substr(0, head.size()), head);
  EXPECT_EQ(job.substr(job.size() - tail.size()), tail);
  return job.substr(head.size(), job.size() - head.size() - tail.size());
}

TEST(PrintJob, EmptyLinesAreTheWholeNumbersFromOneToBlankLines) {
  struct Case {
    float blankLines;
    std::size_t lines;
  };
  const Case cases[] = {
      {0.0f, 0},         {-1.0f, 0},  {-1e30f, 0},      {-std::numeric_limits<float>::infinity(), 0},
      {std::nanf(""), 0}, {0.5f, 0},   {0.99999994f, 0}, {1.0f, 1},
      {1.5f, 1},         {2.5f, 2},   {10.0f, 10},      {10.999999f, 10},
      {1e6f, 1'000'000},
  };
  for (const auto& c : cases) EXPECT_EQ(BlankLinesOf(c.blankLines), Repeat("\r\n", c.lines)) << c.blankLines;
}

TEST(PrintJob, EmptyLinesStopAtTheLastWholeNumberASingleCanCount) {
  EXPECT_EQ(BlankLineCount(16'777'215.0f), 16'777'215u);
  EXPECT_EQ(BlankLineCount(16'777'216.0f), 16'777'216u);
  EXPECT_EQ(BlankLineCount(16'777'218.0f), 16'777'216u);
  EXPECT_EQ(BlankLineCount(std::numeric_limits<float>::max()), 16'777'216u);
  EXPECT_EQ(BlankLineCount(std::numeric_limits<float>::infinity()), 16'777'216u);
  // A value where a counter of single precision would never end the loop: the job ends.
  EXPECT_EQ(BlankLinesOf(1e30f), Repeat("\r\n", 16'777'216));
}

TEST(PrintJob, LeftMarginIsTheNumbersPrintForm) {
  struct Case {
    float margin;
    const char* hex;
  };
  const Case cases[] = {
      {40.0f, "1B 26 61 20 34 30 20 4C 0D 0A"},    {12.5f, "1B 26 61 20 31 32 2E 35 20 4C 0D 0A"},
      {-5.0f, "1B 26 61 2D 35 20 4C 0D 0A"},       {0.0f, "1B 26 61 20 30 20 4C 0D 0A"},
      {10.0f, "1B 26 61 20 31 30 20 4C 0D 0A"},
      {12345678.0f, "1B 26 61 20 31 2E 32 33 34 35 36 38 45 2B 30 37 20 4C 0D 0A"},
  };
  for (const auto& c : cases) {
    const std::string job = Job({"PROPORTIONAL", 0.0f, c.margin}, {});
    const std::string head = kProportionalFont + kLandscape;
    EXPECT_EQ(job, head + FromHex(c.hex) + Repeat("\r\n", 5) + kEjectReset) << c.margin;
  }
}

TEST(PrintJob, AddressLinesGoOutUnchangedAndLongOnesAreBroken) {
  const std::string x80(80, 'x');
  std::string cp437;
  for (int i = 0; i < 255; ++i) cp437 += static_cast<char>(0x80 + i % 128);
  const AddressLines lines = {"", x80, x80 + "y", cp437, "\xC9\xCD\xBB"};
  const std::string job = Job({"PROPORTIONAL", 0.0f, 40.0f}, lines);
  const std::string head = kProportionalFont + kLandscape + "\x1B&a 40 L\r\n";
  const std::string body = "\r\n"                                      // empty line
                           + x80 + "\r\n\r\n"                          // 80: break, then the line end
                           + x80 + "\r\ny\r\n"                         // 81
                           + cp437.substr(0, 80) + "\r\n" + cp437.substr(80, 80) + "\r\n" +
                           cp437.substr(160, 80) + "\r\n" + cp437.substr(240) + "\r\n"  // 255
                           + "\xC9\xCD\xBB\r\n";
  EXPECT_EQ(job, head + body + kEjectReset);
}

// An envelope of envelope-merge: the lines in their sets, the sender's address after them.
std::string MergedJob(const EnvelopeSettings& settings, const MergedEnvelope& envelope, std::size_t* writes = nullptr) {
  FakePrinterPort port;
  LinePrinter printer(port);
  PrintEnvelope(printer, settings, envelope);
  EXPECT_EQ(printer.Column(), 0);
  if (writes != nullptr) *writes = port.writeCalls;
  return port.bytes;
}

MergedEnvelope InPc8(const AddressLines& lines) {
  MergedEnvelope envelope;
  for (int k = 0; k < kAddressLineCount; ++k) envelope.lines[k] = {lines[k], codepage::SymbolSet::Pc8};
  return envelope;
}

TEST(PrintJob, AMergedEnvelopeInPc8WithoutSenderIsTheTypedJob) {
  for (const char* mode : {"PROPORTIONAL", "COURIER"}) {
    const EnvelopeSettings settings = {mode, 10.0f, 40.0f};
    std::size_t writes = 0;
    const std::string typed = Job(settings, kExampleLines);
    EXPECT_EQ(MergedJob(settings, InPc8(kExampleLines), &writes), typed);
    EXPECT_EQ(writes, typed.size()) << "one write a byte";
  }
}

TEST(PrintJob, ALineInAnotherSymbolSetIsSelectedAroundIt) {
  using codepage::SymbolSet;
  struct Case {
    SymbolSet set;
    std::string bytes;
    const char* hex;  // the printed line, its line end included
  };
  const Case cases[] = {
      {SymbolSet::Latin2, "Dvo\xF8\xE1k", "1B 28 32 4E 44 76 6F F8 E1 6B 1B 28 31 30 55 0D 0A"},
      {SymbolSet::Pc852, "\x9D\xA2" "d\xAB", "1B 28 31 37 55 9D A2 64 AB 1B 28 31 30 55 0D 0A"},
      {SymbolSet::Latin5, "\xDD" "stanbul", "1B 28 35 4E DD 73 74 61 6E 62 75 6C 1B 28 31 30 55 0D 0A"},
      {SymbolSet::Greek, "\xC1\xE8\xDE\xED\xE1", "1B 28 31 32 4E C1 E8 DE ED E1 1B 28 31 30 55 0D 0A"},
      {SymbolSet::Cyrillic, "\xBC\xDE\xE1\xDA\xD2\xD0", "1B 28 31 30 4E BC DE E1 DA D2 D0 1B 28 31 30 55 0D 0A"},
      {SymbolSet::WindowsCyrillic, "\xCC", "1B 28 39 52 CC 1B 28 31 30 55 0D 0A"},
      {SymbolSet::WindowsBaltic, "\xD0", "1B 28 31 39 4C D0 1B 28 31 30 55 0D 0A"},
      {SymbolSet::Latin4, "\xBD", "1B 28 34 4E BD 1B 28 31 30 55 0D 0A"},
      {SymbolSet::Latin9, "\xA4", "1B 28 39 4E A4 1B 28 31 30 55 0D 0A"},
      {SymbolSet::Pc8, "\x82", "82 0D 0A"},
  };
  const EnvelopeSettings settings = {"PROPORTIONAL", 0.0f, 40.0f};
  const std::string head = kProportionalFont + kLandscape + "\x1B&a 40 L\r\n";
  for (const Case& c : cases) {
    MergedEnvelope envelope;
    envelope.lines[1] = {c.bytes, c.set};
    const std::string job = MergedJob(settings, envelope);
    EXPECT_EQ(job, head + "\r\n" + FromHex(c.hex) + Repeat("\r\n", 3) + kEjectReset) << codepage::InfoOf(c.set).id;
  }
}

TEST(PrintJob, TheSelectionTakesNoColumnOfTheLine) {
  // 80 characters break after the 80th, as in PC-8; the set stays selected over the break.
  MergedEnvelope envelope;
  envelope.lines[0] = {std::string(80, '\xA3') + "x", codepage::SymbolSet::Latin2};
  const std::string job = MergedJob({"COURIER", 0.0f, 0.0f}, envelope);
  const std::string line = "\x1B(2N" + std::string(80, '\xA3') + "\r\nx\x1B(10U\r\n";
  EXPECT_NE(job.find("L\r\n" + line + "\r\n"), std::string::npos);
}

TEST(PrintJob, TheSenderComesAfterTheAddressFromTheFirstLine) {
  MergedEnvelope envelope = InPc8(kExampleLines);
  envelope.sender = {{"Jan Nowak", codepage::SymbolSet::Pc8}, {"ul. D\xB3uga 5", codepage::SymbolSet::Latin2}};
  const std::string job = MergedJob(kExampleSettings, envelope);
  const std::string address = kExampleJob.substr(0, kExampleJob.size() - kEjectReset.size());
  EXPECT_EQ(job, address +
                     "\x1B&a0R"
                     "\x1B&a216HJan Nowak\r\n"
                     "\x1B&a216H\x1B(2Nul. D\xB3uga 5\x1B(10U\r\n" +
                     kEjectReset);
}

TEST(PrintJob, AFailureEndsTheJobAtTheFailingByte) {
  struct Case {
    std::size_t failingWrite;
    PortStatus status;
    const char* kind;
  };
  const Case cases[] = {
      {1, PortStatus::Timeout, "Device timeout"},
      {60, PortStatus::OutOfPaper, "Out of paper"},
      {119, PortStatus::Fault, "Device fault"},  // inside the eject command
      {125, PortStatus::IoError, "Device I/O error"},
  };
  for (const auto& c : cases) {
    FakePrinterPort port;
    port.FailAtWrite(c.failingWrite, c.status);
    LinePrinter printer(port);
    std::string kind;
    try {
      PrintEnvelope(printer, kExampleSettings, kExampleLines);
    } catch (const Failure& f) {
      kind = KindText(f.Kind());
    }
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(port.bytes, kExampleJob.substr(0, c.failingWrite - 1));
    EXPECT_EQ(port.writeCalls, c.failingWrite) << "no byte after the failing one: no eject, no reset";
    printer.PrinterClose();
    EXPECT_EQ(port.writeCalls, c.failingWrite);
    EXPECT_EQ(port.closeCount, 1);
  }
}

TEST(PrintJob, APrinterThatCannotBeOpenedFailsBeforeTheFirstByte) {
  FakePrinterPort port;
  port.openStatus = PortStatus::Unavailable;
  LinePrinter printer(port);
  try {
    PrintEnvelope(printer, kExampleSettings, kExampleLines);
    ADD_FAILURE() << "no failure";
  } catch (const Failure& f) {
    EXPECT_STREQ(KindText(f.Kind()), "Device unavailable");
  }
  EXPECT_EQ(port.writeCalls, 0u);
  EXPECT_FALSE(printer.IsOpen());
}

}  // namespace
}  // namespace envelope
