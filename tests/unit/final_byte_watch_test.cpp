// The port envelope-merge puts in front of a printer to write "sent" to its journal before an
// envelope's last byte: the call comes once, before that byte and after every other, and every
// question a run asks of a printer reaches the printer behind it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "merge/run/final_byte_watch.hpp"

namespace envelope::test {
namespace {

using platform::JobFate;
using platform::PortStatus;

// A printer that answers every question with something of its own, and keeps the bytes.
class AnsweringPort final : public platform::PrinterPort {
 public:
  PortStatus Open() override { return PortStatus::Ok; }
  PortStatus WriteByte(std::uint8_t byte) override {
    bytes.push_back(static_cast<char>(byte));
    return failNext ? PortStatus::IoError : PortStatus::Ok;
  }
  PortStatus EndJob() override { return PortStatus::Fault; }
  PortStatus Idle() override { return PortStatus::OutOfPaper; }
  void Close() override { closed = true; }
  std::string Describe() const override { return "described"; }
  std::string Reason() const override { return "reason"; }
  std::string EndOfRunReport() const override { return "report\n"; }
  std::string JobKey() const override { return "key-7"; }
  bool LastJobUncertain() const override { return true; }
  bool QueueFull() const override { return true; }
  std::vector<JobFate> FatesOf(const std::vector<std::string>& keys) override {
    asked = keys;
    return {JobFate::Kept, JobFate::Gone};
  }
  std::vector<platform::LostJob> LostJobs() override { return {{"key-3", "aborted"}}; }

  std::string bytes;
  bool failNext = false;
  bool closed = false;
  std::vector<std::string> asked;
};

TEST(FinalByteWatch, CallsBackOnceBeforeTheLastByte) {
  AnsweringPort printer;
  merge::FinalByteWatch watch(printer);
  std::vector<std::size_t> calledAt;
  watch.Arm(3, [&] { calledAt.push_back(printer.bytes.size()); });
  for (const char c : std::string("abc")) ASSERT_EQ(watch.WriteByte(static_cast<std::uint8_t>(c)), PortStatus::Ok);
  EXPECT_EQ(calledAt, std::vector<std::size_t>{2});
  watch.WriteByte('d');  // the next envelope's bytes, not armed: no call
  EXPECT_EQ(calledAt.size(), 1u);
  EXPECT_EQ(printer.bytes, "abcd");
}

TEST(FinalByteWatch, AByteThePrinterRefusedIsNotCounted) {
  AnsweringPort printer;
  merge::FinalByteWatch watch(printer);
  int calls = 0;
  watch.Arm(2, [&] { ++calls; });
  printer.failNext = true;
  EXPECT_EQ(watch.WriteByte('a'), PortStatus::IoError);  // refused: still two to go
  printer.failNext = false;
  watch.WriteByte('a');
  EXPECT_EQ(calls, 0);  // one byte still to go
  watch.WriteByte('b');
  EXPECT_EQ(calls, 1);  // called before it
}

TEST(FinalByteWatch, EveryQuestionReachesThePrinterBehindIt) {
  AnsweringPort printer;
  merge::FinalByteWatch watch(printer);
  EXPECT_EQ(watch.EndJob(), PortStatus::Fault);
  EXPECT_EQ(watch.Idle(), PortStatus::OutOfPaper);
  EXPECT_EQ(watch.Describe(), "described");
  EXPECT_EQ(watch.Reason(), "reason");
  EXPECT_EQ(watch.EndOfRunReport(), "report\n");
  EXPECT_EQ(watch.JobKey(), "key-7");
  EXPECT_TRUE(watch.LastJobUncertain());
  EXPECT_TRUE(watch.QueueFull());
  EXPECT_EQ(watch.FatesOf({"a", "b"}), (std::vector<JobFate>{JobFate::Kept, JobFate::Gone}));
  EXPECT_EQ(printer.asked, (std::vector<std::string>{"a", "b"}));
  ASSERT_EQ(watch.LostJobs().size(), 1u);
  watch.Close();
  EXPECT_TRUE(printer.closed);
}

}  // namespace
}  // namespace envelope::test
