// Hostile input: settings files that are no files, endless or garbage, and keys that are broken
// or endless escape sequences, garbage or megabytes of paste. Nothing crashes or hangs; the
// program ends as it should or goes on with exactly what a user could have typed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "e2e.hpp"
#include "program_on_terminal.hpp"

namespace envelope::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr std::string_view kMessage = "************ Data file ENV.DAT not in current directory ************";

// Bytes from a fixed seed, so that every run sees the same garbage.
std::string Garbage(std::size_t size, unsigned seed, std::string_view without = "") {
  std::mt19937 random(seed);
  std::string bytes;
  while (bytes.size() < size) {
    const char b = static_cast<char>(random() & 0xff);
    if (without.find(b) == std::string_view::npos) bytes += b;
  }
  return bytes;
}

// ---- ENV.DAT that cannot be the settings ----

struct BadSettingsCase {
  const char* name;
  std::function<void(const fs::path& file)> make;
  const char* failureLine;  // on standard error
};

class BadSettingsFile : public ::testing::TestWithParam<BadSettingsCase> {};

// The failure screen, at once: the title screen is never drawn and nothing waits. Standard
// error says what was wrong with the file.
TEST_P(BadSettingsFile, EndsOnTheFailureScreen) {
  TempDir dir;
  GetParam().make(dir / "ENV.DAT");
  PtyOptions options;
  options.workingDirectory = dir.Path();
  options.stderrFile = dir / "stderr.txt";
  PtySession session(options);
  ASSERT_EQ(session.WaitForExit(10s), Exited(1));
  EXPECT_EQ(ReadFile(dir / "stderr.txt"), std::string("envelope: ") + GetParam().failureLine + "\n");
  EXPECT_EQ(session.Screen().TextAt(11, 5, static_cast<int>(kMessage.size())), kMessage);
  EXPECT_EQ(session.Output().find("Laser Jet"), std::string::npos) << "the title screen was drawn";
  EXPECT_TRUE(TermiosRestored(session));
  EXPECT_TRUE(session.Screen().CursorVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadSettingsFile,
    ::testing::Values(
        BadSettingsCase{"Directory", [](const fs::path& f) { fs::create_directory(f); }, "ENV.DAT: not a regular file"},
        // Opening a FIFO for reading would wait for a writer.
        BadSettingsCase{"Fifo", [](const fs::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0644), 0); },
                        "ENV.DAT: not a regular file"},
        // An endless source of NUL bytes, which the reader would drop one by one for ever.
        BadSettingsCase{"LinkToDevZero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
                        "ENV.DAT: not a regular file"},
        BadSettingsCase{"LinkToItself", [](const fs::path& f) { fs::create_symlink(f.filename(), f); },
                        "ENV.DAT: Too many levels of symbolic links"},
        // One field of 64 KB of every byte but the separators and the end mark: no second field.
        BadSettingsCase{"BinaryGarbage",
                        [](const fs::path& f) {
                          std::ofstream(f, std::ios::binary) << Garbage(64 * 1024, 7, "\r,\x1a");
                        },
                        "ENV.DAT: field 2: missing"}),
    [](const auto& info) { return std::string(info.param.name); });

// A 100 MB file whose first field takes all but its last bytes: read to the end in a few
// seconds, and the font word (not PROPORTIONAL) selects the fixed font.
TEST(HugeSettingsFile, IsReadToItsEndInAFewSeconds) {
  ProgramOnTerminal program;
  {
    const std::string block = [] {
      std::string b;
      for (int i = 0; i < 8192; ++i) b += "Courier ";
      return b;
    }();
    std::ofstream out(program.Dir() / "ENV.DAT", std::ios::binary | std::ios::trunc);
    for (int i = 0; i < 1600; ++i) out << block;  // 100 MiB
    out << ",12,40\r\n";
    ASSERT_TRUE(out.good());
  }
  const auto start = std::chrono::steady_clock::now();
  program.Start();
  ASSERT_TRUE(program.WaitForPrompt(1, kSlowdown * 8s));
  EXPECT_LT(std::chrono::steady_clock::now() - start, kSlowdown * 4s);
  fs::remove(program.Dir() / "ENV.DAT");  // it was read once and is not needed again
  program.PrintOneEnvelopeAndEnd(Font::Fixed);
}

// ---- Keys ----

// One prompt after the other with a broken or endless sequence typed into it: each ends up
// holding what the sequences around the plain keys leave, and the job prints exactly that.
TEST(HostileKeys, BrokenAndEndlessSequencesLeaveOnlyThePlainKeys) {
  const struct {
    std::string keys;
    std::string line;
  } cases[] = {
      // A sequence broken off by Ctrl-A, which is then typed (shown as its glyph).
      {"ab\x1b[1;5\x01" "cd", "ab\x01" "cd"},
      // A UTF-8 character broken off, an invalid byte, and then a valid one (e acute, 82h).
      {"\xe2\x96z\xff\xc3\xa9", "z\x82"},
      // A control sequence that never ends; Ctrl-U then erases whatever is left on the line.
      {"x\x1b[" + std::string(100000, '9') + "\x15ok", "ok"},
      // Ten thousand Esc keys.
      {std::string(10000, '\x1b') + "\x15ok", "ok"},
      // Sequences broken off by the next sequence, the last by Enter itself.
      {"Rivertown\x1bO\x1b[[\x1b[1;", "Rivertown"},
  };
  ProgramOnTerminal program;
  ASSERT_TRUE(program.StartAtFirstPrompt());
  PtySession& session = program.Session();
  AddressText lines;
  for (int k = 1; k <= 5; ++k) {
    session.Send(cases[k - 1].keys);
    session.Send("\r");
    lines[k - 1] = cases[k - 1].line;
    if (k < 5) {
      ASSERT_TRUE(program.WaitForPrompt(k + 1)) << "after case " << k;
    }
  }
  ASSERT_TRUE(session.WaitForText(18, 5, "OK to Print Y/N"));
  session.Send("y");
  ASSERT_TRUE(session.WaitForText(12, 29, " Another Envelope Y/N "));
  EXPECT_EQ(program.Job(), StandardJob(lines));
  session.Send("n");
  EXPECT_EQ(session.WaitForExit(), Exited(0));
}

// The printer line of a text of printable characters: the channel breaks it after every 80th.
std::string PrinterLine(std::string_view text) {
  std::string line;
  for (std::size_t at = 0; at < text.size(); at += 80) {
    if (at > 0) line += "\r\n";
    line += text.substr(at, 80);
  }
  return line;
}

// Two megabytes pasted at a prompt: the keys are taken in groups of up to 16, every group that
// would pass 255 characters rings the bell and is dropped whole, and the next key is taken as
// soon as the paste is through. So the line begins with the first 15 groups (240 characters)
// and at most 255 in all; the job prints what the screen shows.
TEST(HostileKeys, PastedMegabytesStopAt255Characters) {
  std::string paste;
  while (paste.size() < 2 * 1024 * 1024) paste += "The quick brown fox jumps over the lazy dog. ";
  ProgramOnTerminal program;
  ASSERT_TRUE(program.StartAtFirstPrompt());
  PtySession& session = program.Session();
  const auto start = std::chrono::steady_clock::now();
  session.Send(paste);
  session.Send("\r");
  ASSERT_TRUE(program.WaitForPrompt(2, kSlowdown * 10s));
  EXPECT_LT(std::chrono::steady_clock::now() - start, kSlowdown * 4s) << "for the paste and the Enter after it";
  EXPECT_GT(session.Screen().BellCount(), 1000);
  // The line as the screen shows it from column 34 of row 12 on: rows 12 to 15, less the cells
  // of row 13 that prompt 2 now covers.
  const VtScreen& screen = session.Screen();
  const std::string shown[] = {screen.TextAt(12, kInputColumn, 47), screen.TextAt(13, 1, 23),
                               screen.TextAt(14, 1, 80), screen.TextAt(15, 1, 80)};

  session.Send("b\rc\rd\re\ry");
  ASSERT_TRUE(session.WaitForText(12, 29, " Another Envelope Y/N "));
  const std::string job = program.Job();
  const std::string margin = "\x1b&a 40 L\r\n";
  const auto first = job.find(margin) + margin.size();
  std::string line = job.substr(first, job.find("\r\nb\r\nc\r\n") - first);
  std::erase(line, '\r');
  std::erase(line, '\n');
  ASSERT_LE(line.size(), 255u);
  ASSERT_GE(line.size(), 240u);
  EXPECT_EQ(line.substr(0, 240), paste.substr(0, 240));
  EXPECT_EQ(shown[0], line.substr(0, 47));
  EXPECT_EQ(shown[1], line.substr(47, 23));
  EXPECT_EQ(shown[2], line.substr(127, 80));
  EXPECT_EQ(shown[3].substr(0, line.size() - 207), line.substr(207));
  EXPECT_EQ(job, StandardJob({PrinterLine(line), "b", "c", "d", "e"}));
  session.Send("n");
  EXPECT_EQ(session.WaitForExit(), Exited(0));
}

// 64 KB of random bytes (all but Ctrl-C and Enter) at a prompt: afterwards Ctrl-U and a word
// give exactly that word.
TEST(HostileKeys, RandomBytesLeaveThePromptWorking) {
  ProgramOnTerminal program;
  ASSERT_TRUE(program.StartAtFirstPrompt());
  PtySession& session = program.Session();
  session.Send(Garbage(64 * 1024, 11, "\x03\r"));
  ASSERT_TRUE(session.WaitForQuiet(Duration{300}, 20s));
  EXPECT_TRUE(session.IsRunning());
  session.Send("\x15Order Desk\r");
  ASSERT_TRUE(program.WaitForPrompt(2));
  session.Send("b\rc\rd\re\ry");
  ASSERT_TRUE(session.WaitForText(12, 29, " Another Envelope Y/N "));
  EXPECT_EQ(program.Job(), StandardJob({"Order Desk", "b", "c", "d", "e"}));
  session.Send("n");
  EXPECT_EQ(session.WaitForExit(), Exited(0));
  EXPECT_TRUE(TermiosRestored(session));
}

}  // namespace
}  // namespace envelope::test
