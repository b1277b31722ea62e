// envelope-preview with OUT "-": the pages drawn on a pseudo-terminal in the protocol the
// terminal speaks, the warnings on standard error, and a PDF when standard output is a pipe.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <vector>

#include "detached_run.hpp"
#include "e2e.hpp"

namespace envelope::test {
namespace {

std::string StandardJob() {
  std::string job = "\x1b(s1P\r\n\x1b(s4101T\r\n\x1b&l1O\r\n";
  for (int i = 0; i < 12; ++i) job += "\r\n";
  return job + "\x1b&a 40 L\r\nOrder Desk\r\nBox 42\r\n7 Main Street\r\nRivertown\r\nNorth Region\r\n\x1b&l0H\r\n\x1b" "E\r\n";
}

bool ScreenHas(const PtySession& session, const std::string& text) {
  for (const std::string& row : session.Screen().TextRows()) {
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}

struct TerminalCase {
  const char* name;
  std::map<std::string, std::optional<std::string>> environment;
  std::string expected;    // a sequence that must come out
  std::string notExpected;  // one that must not
};

void PrintTo(const TerminalCase& c, std::ostream* out) { *out << c.name; }

const TerminalCase kTerminals[] = {
    {"KittyTermGetsKittyGraphics", {{"TERM", "xterm-kitty"}}, "\x1b_Ga=T", "\x1bP"},
    // libvterm's answer to DA1 names no sixels, and it has no kitty graphics.
    {"XtermWithoutGraphicsGetsSymbols", {{"TERM", "xterm-256color"}}, "\x1b[38;2;", "\x1b_Ga=T"},
    {"TmuxGetsSymbolsWithoutAsking", {{"TERM", "tmux-256color"}, {"TMUX", "/tmp/x,1,0"}}, "\x1b[38;", "\x1b[c"},
    {"LinuxConsoleGetsSixteenColours", {{"TERM", "linux"}}, "\x1b[", "\x1b[38;2;"},
    {"SixelsWhenAsked", {{"TERM", "xterm"}, {"ENVELOPE_PREVIEW", "sixel"}}, "\x1bP0;1;0q", "\x1b_Ga=T"},
};

class PreviewInTerminal : public testing::TestWithParam<TerminalCase> {};

TEST_P(PreviewInTerminal, DrawsEveryPageWithItsCaptionAndRestoresTheTerminal) {
  const TerminalCase& c = GetParam();
  TempDir dir;
  dir.Write("job.prn", StandardJob());
  PtyOptions options;
  options.rows = 60;
  options.argv = {ENVELOPE_PREVIEW_BINARY, "--media", "com10", (dir / "job.prn").string(), "-"};
  options.environment = c.environment;
  options.stderrFile = dir / "err.txt";
  PtySession session(options);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(session.WaitForExit(), Exited(0));
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_LT(took, std::chrono::seconds(10));  // a terminal that answers at once costs no wait
  EXPECT_NE(session.Output().find(c.expected), std::string::npos);
  EXPECT_EQ(session.Output().find(c.notExpected), std::string::npos);
  // (libvterm shows no pictures: the captions are looked for in what was written.)
  EXPECT_NE(session.Output().find("page 1 of 2, com10 (9.5 x 4.125 in)\r\n"), std::string::npos);
  EXPECT_TRUE(ScreenHas(session, "page 2 of 2, com10 (9.5 x 4.125 in)"));
  EXPECT_TRUE(TermiosRestored(session));
  EXPECT_TRUE(session.Screen().CursorVisible());
  EXPECT_NE(LastCursorVisibility(session.Output()), std::optional<bool>(false));
  const std::string& out = session.Output();
  EXPECT_EQ(out.substr(out.size() - 4), "\x1b[0m");
  EXPECT_EQ(ReadFile(dir / "err.txt"),
            "envelope-preview: envelope 1 runs onto a second page of com10 (line 5)\n"
            "envelope-preview: settings that fit com10 with CG Times: examples/com10/ENV.DAT\n");
}

INSTANTIATE_TEST_SUITE_P(Terminals, PreviewInTerminal, testing::ValuesIn(kTerminals),
                         [](const testing::TestParamInfo<TerminalCase>& info) { return info.param.name; });

// --- Block symbols a person can read ----------------------------------------------------

// A line in another symbol set reads as it prints: its bytes through that set's table.
TEST(PreviewSymbols, ALineInAnotherSymbolSetReadsAsItPrints) {
  TempDir dir;
  std::string job = StandardJob();
  job.replace(job.find("Order Desk"), 10, "\x1b(2NDvo\xF8\xE1k\x1b(10U");
  job.replace(job.find("Box 42"), 6, "\x1b(10N\xBC\xDE\xE1\xDA\xD2\xD0\x1b(10U");
  dir.Write("job.prn", job);
  PtyOptions options;
  options.rows = 60;
  options.cols = 100;
  options.argv = {ENVELOPE_PREVIEW_BINARY, (dir / "job.prn").string(), "-"};
  options.environment["TERM"] = "xterm-256color";
  options.environment["ENVELOPE_PREVIEW"] = "symbols";
  PtySession session(options);
  ASSERT_EQ(session.WaitForExit(), Exited(0));
  EXPECT_TRUE(ScreenHas(session, "Dvo\xC5\x99\xC3\xA1k")) << session.Screen().Dump();
  EXPECT_TRUE(ScreenHas(session, "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0")) << session.Screen().Dump();
}

// In block symbols the printed lines are written as text in the page's cells, each on a row of
// its own in the order they print, at the column their margin scales to (40 columns of CG Times
// from the logical page's edge: 2 in, plus the 0.2 in of a landscape page's offset, of 11 in);
// the symbols are those every common font has: no sextant (U+1FB00...) unless the terminal
// draws them itself.
TEST(PreviewSymbols, ThePrintedLinesCanBeReadWhereTheyLand) {
  struct Case {
    const char* term;
    bool sextantsAllowed;
  };
  for (const Case& c : {Case{"xterm-256color", false}, Case{"xterm", false}, Case{"xterm-kitty", true}}) {
    TempDir dir;
    dir.Write("job.prn", StandardJob());
    PtyOptions options;
    options.rows = 60;
    options.cols = 100;
    options.argv = {ENVELOPE_PREVIEW_BINARY, (dir / "job.prn").string(), "-"};
    options.environment["TERM"] = c.term;
    options.environment["ENVELOPE_PREVIEW"] = "symbols";
    PtySession session(options);
    ASSERT_EQ(session.WaitForExit(), Exited(0)) << c.term;
    const VtScreen& screen = session.Screen();
    const std::vector<std::string> lines = {"Order Desk", "Box 42", "7 Main Street", "Rivertown", "North Region"};
    const int margin = 1 + (40 * 15 + 60) * 100 / 3300;  // the cell of the margin, 1-based
    int previousRow = 0;
    for (const std::string& line : lines) {
      int found = 0;
      int column = 0;
      for (int row = 1; row <= 60 && found == 0; ++row) {
        for (int col = 1; col + static_cast<int>(line.size()) - 1 <= 100; ++col) {
          if (screen.TextAt(row, col, static_cast<int>(line.size())) == line) {
            found = row;
            column = col;
            break;
          }
        }
      }
      EXPECT_GT(found, previousRow) << c.term << ": \"" << line << "\" not readable below the line before\n"
                                    << screen.Dump();
      EXPECT_NEAR(column, margin, 1) << c.term << ": " << line;
      previousRow = found;
    }
    const bool sextants = session.Output().find("\xf0\x9f\xac") != std::string::npos;
    if (!c.sextantsAllowed) {
      EXPECT_FALSE(sextants) << c.term << ": a sextant where the font may have none";
    }
  }
}

// --- The terminal's answer to the protocol query ----------------------------------------

constexpr std::string_view kQueryEnd = "\x1b[c";  // DA1, the last of the questions

// envelope-preview on a terminal that answers nothing by itself; after it, the shell reads
// whatever input is left on the terminal (what would be typed at its prompt) into `leftover`.
PtyOptions PreviewWithoutAnswers(const TempDir& dir) {
  dir.Write("job.prn", StandardJob());
  PtyOptions options;
  options.rows = 60;
  options.answersQueries = false;
  options.argv = {"/bin/sh", "-c",
                  "'" + std::string(ENVELOPE_PREVIEW_BINARY) + "' --media com10 job.prn - 2>err.txt; s=$?; "
                  "modes=$(stty -g); stty -icanon -echo min 0 time 0; dd bs=1 count=256 of=leftover 2>/dev/null; "
                  "stty \"$modes\"; exit $s"};
  options.workingDirectory = dir.Path();
  return options;
}

// An answer that comes late (the terminal quiet for a while after the query) and a byte at a
// time is still taken whole (here: sixels, which only the answer can tell); what the terminal
// sends after it, not asked for, is not left for the shell.
TEST(PreviewQuery, ALateDribbledAnswerIsTakenAndNothingLeaks) {
  TempDir dir;
  PtySession session(PreviewWithoutAnswers(dir));
  ASSERT_TRUE(session.WaitUntil([&] { return session.Output().find(kQueryEnd) != std::string::npos; },
                                Duration{5000}, "the query"));
  EXPECT_TRUE(session.WaitForQuiet(Duration{300}));  // no answer yet: the program waits
  EXPECT_TRUE(session.IsRunning());
  for (const char byte : std::string_view("\x1b[?62;4")) {
    session.Send(std::string(1, byte));
    session.WaitForQuiet(Duration{20});
  }
  session.Send("c\x1b]11;rgb:0000/0000/0000\x1b\\\x1b[?62;4c");  // the last byte, then what nobody asked for
  ASSERT_EQ(session.WaitForExit(), Exited(0));
  EXPECT_NE(session.Output().find("\x1bP0;1;0q"), std::string::npos) << "no sixels: the answer was missed";
  EXPECT_EQ(ReadFile(dir / "leftover"), "");
  EXPECT_TRUE(TermiosRestored(session));
}

// Ctrl-C (or a signal) while the program waits for the answer ends it with the terminal's
// modes put back: echo and line editing on again.
TEST(PreviewQuery, CtrlCDuringTheQueryRestoresTheTerminal) {
  for (const bool byKey : {true, false}) {
    TempDir dir;
    dir.Write("job.prn", StandardJob());
    PtyOptions options;
    options.answersQueries = false;
    options.argv = {ENVELOPE_PREVIEW_BINARY, "--media", "com10", (dir / "job.prn").string(), "-"};
    options.stderrFile = dir / "err.txt";
    PtySession session(options);
    ASSERT_TRUE(session.WaitUntil([&] { return session.Output().find(kQueryEnd) != std::string::npos; },
                                  Duration{5000}, "the query"));
    if (byKey) {
      session.Send("\x03");
    } else {
      session.Signal(SIGTERM);
    }
    ASSERT_EQ(session.WaitForExit(), KilledBy(byKey ? SIGINT : SIGTERM));
    EXPECT_TRUE(TermiosRestored(session)) << (byKey ? "Ctrl-C" : "SIGTERM");
  }
}

TEST(PreviewToStandardOutput, APipeGetsThePdf) {
  TempDir dir;
  dir.Write("job.prn", StandardJob());
  const DetachedResult run = RunDetachedIn(dir.Path(), {ENVELOPE_PREVIEW_BINARY, "job.prn", "-"}, {});
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.err;
  EXPECT_EQ(run.out.substr(0, 5), "%PDF-");
  EXPECT_EQ(run.out.substr(run.out.size() - 6), "%%EOF\n");
  EXPECT_EQ(run.err, "");  // the standard job fits on Letter
}

}  // namespace
}  // namespace envelope::test
