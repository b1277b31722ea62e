// Steps the end-to-end and print-queue tests share: the program started in a directory of its
// own with the standard settings and a capture file as its printer, and the job it must print.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "e2e.hpp"

namespace envelope::test {

using AddressText = std::array<std::string, 5>;

// How many times slower than an optimised build the program under test runs: time limits that
// measure the program are multiplied by it (the tests are built with the program's flags).
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kSlowdown = 10;
#elif !defined(NDEBUG)
inline constexpr int kSlowdown = 5;
#else
inline constexpr int kSlowdown = 1;
#endif

enum class Font { Proportional, Fixed };

// The job for the standard settings (PROPORTIONAL, 12 empty lines, left margin 40), or the same
// with any other font word, and five lines of at most 80 printable characters each.
inline std::string StandardJob(const AddressText& lines, Font font = Font::Proportional) {
  std::string job = font == Font::Proportional ? "\x1b(s1P\r\n\x1b(s4101T\r\n" : "\x1b(s0P\r\n\x1b(s3T\r\n";
  job += "\x1b&l1O\r\n";
  for (int i = 0; i < 12; ++i) job += "\r\n";
  job += "\x1b&a 40 L\r\n";
  for (const std::string& line : lines) job += line + "\r\n";
  job += "\x1b&l0H\r\n\x1b" "E\r\n";
  return job;
}

// Row and column of prompt k (1 to 5) and of the first input cell of its line.
inline int PromptRow(int k) { return 11 + k; }
inline constexpr int kPromptColumn = 24;
inline constexpr int kInputColumn = 34;
inline std::string PromptText(int k) {
  std::string text = "#";  // appended, not inserted in front: GCC 12 warns wrongly on the insert
  text += std::to_string(k);
  text += " -----> ";
  return text;
}

// Answers "Hit any key to return to system": keys typed during the short pause before the
// program waits are discarded, so a key goes every 200 ms until the program has ended.
inline ProcessEnd HitAnyKey(PtySession& session, Duration timeout = kDefaultTimeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  ProcessEnd end = kStillRunning;
  while (end == kStillRunning && std::chrono::steady_clock::now() < deadline) {
    session.Send("x");
    end = session.WaitForExit(Duration{200});
  }
  return end;
}

// The program on a terminal of its own, in a fresh directory holding ENV.DAT, printing to the
// file job.prn there.
class ProgramOnTerminal {
 public:
  explicit ProgramOnTerminal(std::string_view settings = kStandardSettings) {
    dir_.Write("ENV.DAT", settings);
    options_.workingDirectory = dir_.Path();
    options_.environment["LPT1"] = "file:" + JobFile().string();
  }

  PtyOptions& Options() { return options_; }
  const TempDir& Dir() const { return dir_; }
  std::filesystem::path JobFile() const { return dir_ / "job.prn"; }
  std::string Job() const { return ReadFile(JobFile()); }

  PtySession& Start() {
    session_ = std::make_unique<PtySession>(options_);
    return *session_;
  }
  PtySession& Session() { return *session_; }

  // Starts the program and waits until it asks for line 1 with the keyboard in raw mode.
  ::testing::AssertionResult StartAtFirstPrompt() {
    Start();
    if (auto raw = session_->WaitUntil([&] { return InRawMode(session_->TermiosNow()); }, kDefaultTimeout,
                                       "the keyboard in raw mode");
        !raw) {
      return raw;
    }
    if (auto prompt = WaitForPrompt(1); !prompt) return prompt;
    return session_->WaitForQuiet();
  }

  ::testing::AssertionResult WaitForPrompt(int k, Duration timeout = kDefaultTimeout) {
    return session_->WaitForText(PromptRow(k), kPromptColumn, PromptText(k), timeout);
  }

  // From the first prompt: types "a" to "e" as the five lines, prints them and ends at the second
  // question. The job must be the standard one in `font` and the program must end with 0.
  void PrintOneEnvelopeAndEnd(Font font = Font::Proportional) {
    session_->Send("a\rb\rc\rd\re\ry");
    ASSERT_TRUE(session_->WaitForText(12, 29, " Another Envelope Y/N "));
    EXPECT_EQ(Job(), StandardJob({"a", "b", "c", "d", "e"}, font));
    session_->Send("n");
    EXPECT_EQ(session_->WaitForExit(), Exited(0));
  }

 private:
  TempDir dir_;
  PtyOptions options_;
  std::unique_ptr<PtySession> session_;
};

}  // namespace envelope::test
