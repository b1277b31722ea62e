// The program with ENVELOPE_PREVIEW: at "OK to Print Y/N" the envelope's area shows the job as
// it will print and the warnings below it; after the answer the screen is the specified one
// again, cell for cell. Without the variable the program writes the same bytes as ever.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e.hpp"

namespace envelope::test {
namespace {

const std::vector<std::string> kLines = {"Order Desk", "Box 42", "7 Main Street", "Rivertown", "North Region"};

struct Snapshot {
  std::vector<std::string> text;
  std::vector<std::string> colours;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const PtySession& session) { return {session.Screen().TextRows(), session.Screen().ColourRows()}; }

using Environment = std::map<std::string, std::optional<std::string>>;

class JobPreviewRun {
 public:
  explicit JobPreviewRun(Environment environment, const std::string& media = "com10") {
    dir_.Write("ENV.DAT", std::string(kStandardSettings));
    PtyOptions options;
    options.workingDirectory = dir_.Path();
    options.environment = std::move(environment);
    options.environment["LPT1"] = "pdf:" + (dir_ / "run.pdf").string() + (media.empty() ? "" : "?media=" + media);
    session_ = std::make_unique<PtySession>(options);
  }
  // Types the five lines and waits at the question until the screen is still.
  ::testing::AssertionResult ToTheQuestion() {
    if (auto ok = session_->WaitForText(12, 24, "#1 -----> "); !ok) return ok;
    for (std::size_t k = 0; k < kLines.size(); ++k) {
      session_->Send(kLines[k] + "\r");
      const int row = 13 + static_cast<int>(k);
      auto ok = k + 1 < kLines.size() ? session_->WaitForText(row, 24, "#" + std::to_string(k + 2) + " -----> ")
                                      : session_->WaitForText(18, 5, "OK to Print Y/N");
      if (!ok) return ok;
    }
    return session_->WaitForQuiet();
  }
  PtySession& Session() { return *session_; }

 private:
  TempDir dir_;
  std::unique_ptr<PtySession> session_;
};

bool RowHas(const Snapshot& s, int row, const std::string& text) {
  return s.text[static_cast<std::size_t>(row - 1)].find(text) != std::string::npos;
}

TEST(JobPreview, ShownAtTheQuestionAndGoneAfterTheAnswer) {
  JobPreviewRun plain(Environment{});
  ASSERT_TRUE(plain.ToTheQuestion());
  const Snapshot plainAsked = Take(plain.Session());
  plain.Session().Send("n");
  ASSERT_TRUE(plain.Session().WaitForQuiet());
  const Snapshot plainAgain = Take(plain.Session());

  JobPreviewRun shown(Environment{{"ENVELOPE_PREVIEW", "1"}});
  ASSERT_TRUE(shown.ToTheQuestion());
  const Snapshot asked = Take(shown.Session());
  EXPECT_NE(asked.text, plainAsked.text);
  // The picture lies in the envelope's area; the question and the rest stay.
  for (int row : {1, 2, 3, 4, 5, 18, 23, 24, 25}) {
    if (row == 18) {
      EXPECT_EQ(asked.text[17].substr(0, 19), plainAsked.text[17].substr(0, 19));
      continue;
    }
    EXPECT_EQ(asked.text[static_cast<std::size_t>(row - 1)], plainAsked.text[static_cast<std::size_t>(row - 1)])
        << "row " << row;
  }
  bool pictureDrawn = false;
  for (int row = 6; row <= 17; ++row) {
    pictureDrawn = pictureDrawn || asked.colours[static_cast<std::size_t>(row - 1)] !=
                                       plainAsked.colours[static_cast<std::size_t>(row - 1)];
  }
  EXPECT_TRUE(pictureDrawn);
  EXPECT_TRUE(RowHas(asked, 19, "envelope 1 runs onto a second page of com10 (line 5)"));
  EXPECT_TRUE(RowHas(asked, 20, "settings that fit com10 with CG Times: examples/com10/ENV.DAT"));

  shown.Session().Send("n");
  ASSERT_TRUE(shown.Session().WaitForQuiet());
  EXPECT_EQ(Take(shown.Session()), plainAgain);
  EXPECT_EQ(shown.Session().Screen().CursorRow(), plain.Session().Screen().CursorRow());
  EXPECT_EQ(shown.Session().Screen().CursorCol(), plain.Session().Screen().CursorCol());
}

TEST(JobPreview, AnotherKeyAsksAgainWithThePictureStillThere) {
  JobPreviewRun shown(Environment{{"ENVELOPE_PREVIEW", "symbols"}});
  ASSERT_TRUE(shown.ToTheQuestion());
  const Snapshot first = Take(shown.Session());
  shown.Session().Send("x");
  ASSERT_TRUE(shown.Session().WaitForQuiet());
  EXPECT_EQ(Take(shown.Session()), first);
}

// The picture fills the envelope's panel above the question: nothing of the fields (their
// shading) or of the typed text stays beside it, every panel cell around the picture is the
// panel's light grey, the printed lines can be read in the picture's cells (block symbols show
// no letters) in the order they print, at one left edge; and after the answer the screen is
// the specified one again. On com10 (the fifth line spills onto a second page, shown beside the
// first) and on Letter.
struct PanelCase {
  const char* name;
  const char* media;
  std::size_t linesOnTheFirstPage;
};

class PictureAtTheQuestion : public testing::TestWithParam<PanelCase> {};

TEST_P(PictureAtTheQuestion, FillsThePanelAndTheAddressCanBeRead) {
  const PanelCase& c = GetParam();
  JobPreviewRun plain(Environment{}, c.media);
  ASSERT_TRUE(plain.ToTheQuestion());
  plain.Session().Send("x");  // asked again: the plain screen at the question, settled
  ASSERT_TRUE(plain.Session().WaitForQuiet());
  const Snapshot plainAsked = Take(plain.Session());

  JobPreviewRun shown(Environment{{"ENVELOPE_PREVIEW", "symbols"}, {"TERM", "xterm-256color"}}, c.media);
  ASSERT_TRUE(shown.ToTheQuestion());
  const VtScreen& screen = shown.Session().Screen();
  int previousRow = 0;
  int leftEdge = 0;
  for (std::size_t k = 0; k < c.linesOnTheFirstPage; ++k) {
    int found = 0;
    for (int row = 6; row <= 17 && found == 0; ++row) {
      const std::string text = screen.TextAt(row, 1, 80);
      const std::size_t at = text.find(kLines[k]);
      if (at == std::string::npos) continue;
      found = row;
      int cell = 1;
      while (screen.TextAt(row, cell, static_cast<int>(kLines[k].size())) != kLines[k]) ++cell;
      if (leftEdge == 0) leftEdge = cell;
      EXPECT_EQ(cell, leftEdge) << kLines[k] << ": every line starts at the margin";
    }
    EXPECT_GT(found, previousRow) << "\"" << kLines[k] << "\" readable below the line before it\n" << screen.Dump();
    previousRow = found;
  }
  int faults = 0;
  for (int row = 6; row <= 17; ++row) {
    const std::string text = screen.TextAt(row, 3, 74);
    EXPECT_EQ(text.find("\u2591"), std::string::npos) << "field shading left in row " << row;
    EXPECT_EQ(text.find("-----> "), std::string::npos) << "a prompt left in row " << row;
    // No cell of the panel keeps the screen's blue or the fields' black: the picture (white
    // paper, its grey edge, black letters on white) or the panel's light grey around it.
    for (int column = 3; column <= 76; ++column) {
      const Cell cell = screen.CellAt(row, column);
      const bool fieldOrBorder = cell.colours.bg == 0 || cell.colours.bg == 1;
      if (fieldOrBorder && faults++ < 3) ADD_FAILURE() << "cell " << row << "," << column << " bg " << cell.colours.bg;
    }
  }
  shown.Session().Send("x");
  ASSERT_TRUE(shown.Session().WaitForQuiet());
  shown.Session().Send("n");
  plain.Session().Send("n");
  ASSERT_TRUE(shown.Session().WaitForQuiet());
  ASSERT_TRUE(plain.Session().WaitForQuiet());
  EXPECT_EQ(Take(shown.Session()), Take(plain.Session()));
  (void)plainAsked;
}

// Where the locale is not UTF-8 the picture is made of ASCII alone, like the rest of the
// screen there, and its lines are still read as text.
TEST(JobPreview, OutsideUtf8ThePictureIsAscii) {
  JobPreviewRun shown(Environment{{"ENVELOPE_PREVIEW", "symbols"}, {"LANG", "C"}}, "");
  ASSERT_TRUE(shown.ToTheQuestion());
  const std::string& out = shown.Session().Output();
  for (std::size_t i = 0; i < out.size(); ++i) {
    ASSERT_LT(static_cast<unsigned char>(out[i]), 0x80) << "a byte beyond ASCII at " << i;
  }
  bool found = false;
  for (int row = 6; row <= 17 && !found; ++row) {
    found = shown.Session().Screen().TextAt(row, 1, 80).find("7 Main Street") != std::string::npos &&
            shown.Session().Screen().TextAt(row, 34, 13) != "7 Main Street";
  }
  EXPECT_TRUE(found) << shown.Session().Screen().Dump();
}

// The picture with symbols is there soon after the fifth Enter (well within 100 ms on an idle
// machine; the bound here leaves room for a loaded one), and the figure is printed.
TEST(JobPreview, ThePictureComesSoonAfterTheFifthLine) {
  JobPreviewRun shown(Environment{{"ENVELOPE_PREVIEW", "symbols"}, {"TERM", "xterm-256color"}});
  PtySession& session = shown.Session();
  ASSERT_TRUE(session.WaitForText(12, 24, "#1 -----> "));
  for (std::size_t k = 0; k + 1 < kLines.size(); ++k) {
    session.Send(kLines[k] + "\r");
    ASSERT_TRUE(session.WaitForText(13 + static_cast<int>(k), 24, "#" + std::to_string(k + 2) + " -----> "));
  }
  const auto sent = std::chrono::steady_clock::now();
  session.Send(kLines.back() + "\r");
  ASSERT_TRUE(session.WaitUntil(
      [&] {
        for (int row = 6; row <= 17; ++row) {
          if (session.Screen().TextAt(row, 1, 80).find("Order Desk") != std::string::npos &&
              session.Screen().TextAt(row, 34, 10) != "Order Desk") {
            return true;
          }
        }
        return false;
      },
      Duration{5000}, "the picture"));
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
  std::cout << "[ figures  ] picture at the question (symbols, com10): " << took.count() << " ms after the fifth Enter\n";
  EXPECT_LT(took.count(), 1000);
}

INSTANTIATE_TEST_SUITE_P(Papers, PictureAtTheQuestion,
                         testing::Values(PanelCase{"Com10", "com10", 4}, PanelCase{"Letter", "", 5}),
                         [](const testing::TestParamInfo<PanelCase>& info) { return info.param.name; });

// Unset and empty: the feature is off, the bytes are those of the program without it. The keys
// come from a file, so that every run reads them alike; after "N" they run out at the first
// prompt, which ends on the failure screen. Set, the same keys bring the picture.
std::string RunWithKeysFromAFile(std::optional<std::string> preview) {
  TempDir dir;
  dir.Write("ENV.DAT", std::string(kStandardSettings));
  dir.Write("keys", "Order Desk\rBox 42\r7 Main Street\rRivertown\rNorth Region\rn");
  PtyOptions options;
  options.workingDirectory = dir.Path();
  options.environment["ENVELOPE_PREVIEW"] = preview;
  options.environment["LPT1"] = "pdf:" + (dir / "run.pdf").string() + "?media=com10";
  options.stdinFile = dir / "keys";
  PtySession session(options);
  EXPECT_EQ(session.WaitForExit(), Exited(1));
  return session.Output();
}

TEST(JobPreview, WithoutTheVariableTheBytesAreTheSame) {
  const std::string unset = RunWithKeysFromAFile(std::nullopt);
  EXPECT_EQ(RunWithKeysFromAFile(""), unset);
  EXPECT_EQ(unset.find("\x1b" "7"), std::string::npos);
  const std::string shown = RunWithKeysFromAFile("symbols");
  EXPECT_NE(shown.find("\x1b" "7"), std::string::npos);
  EXPECT_NE(shown, unset);
}

// A picture asked for and not shown says why once the terminal is handed back: here the
// program stands in a folder of its own, without its picture module.
TEST(JobPreview, AMissingModuleIsToldOnStandardErrorAfterTheRun) {
  TempDir dir;
  const std::filesystem::path program = dir / "envelope";
  std::filesystem::copy_file(ENVELOPE_BINARY, program);
  dir.Write("ENV.DAT", std::string(kStandardSettings));
  dir.Write("keys", "Order Desk\rBox 42\r7 Main Street\rRivertown\rNorth Region\rn");
  PtyOptions options;
  options.argv = {program.string()};
  options.workingDirectory = dir.Path();
  options.environment["ENVELOPE_PREVIEW"] = "1";
  options.environment["LPT1"] = "file:" + (dir / "job.prn").string();
  options.stdinFile = dir / "keys";
  options.stderrFile = dir / "err";
  PtySession session(options);
  EXPECT_EQ(session.WaitForExit(), Exited(1));
  const std::string reason = "envelope: ENVELOPE_PREVIEW: no picture: envelope-picture.so not found beside " +
                             program.string() + " or in " + (dir.Path().parent_path() / "lib/envelope").string() + "\n";
  const std::string err = ReadFile(dir / "err");
  EXPECT_EQ(err.substr(0, reason.size()), reason) << "said once, first";
  EXPECT_EQ(err.find("ENVELOPE_PREVIEW", reason.size()), std::string::npos) << err;
  EXPECT_EQ(err.rfind("envelope: keyboard input ended", std::string::npos), reason.size()) << "then the failure line";
}

}  // namespace
}  // namespace envelope::test
