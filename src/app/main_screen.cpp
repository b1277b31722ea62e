#include "app/main_screen.hpp"

namespace envelope {
namespace {

constexpr const char* kTitle = "HP Laser Jet  Kestrelmailforge";
constexpr const char* kCredit = "By the Kestrel crew";
constexpr const char* kInsertMessage = " INSERT ENVELOPE IN PRINTER NOW! ";
constexpr const char* kExitHint = " Press <Ctrl-C> to EXIT at any time.";

// The stamp in the panel's upper right corner, in code page 437.
constexpr const char* kStamp[] = {
    "\xd6\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xb7",  // top edge
    "\xbaIt WILL\xba",
    // Octal escapes here: a hex escape takes every hex digit after it, so "\xbaBe" would be one
    // escape, not BAh and "Be".
    "\272Be 30\233!\272",
    "\xd3\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xbd",  // bottom edge
};

constexpr int kFullBlock = 219;
constexpr int kLightShade = 176;
constexpr int kPanelRows = 15;
constexpr int kPanelWidth = 74;
constexpr int kFieldRows = 5;
constexpr int kFieldWidth = 32;
constexpr int kBarWidth = 15;

struct Placed {
  int row, column;
  const char* text;
};

constexpr Placed kTitleTexts[] = {
    {1, 25, kTitle},
    {2, 31, kCredit},
    {4, 24, kInsertMessage},
    {23, 2, kExitHint},
};

}  // namespace

void DrawTitleScreen(TextScreen& screen) {
  screen.SetColors(7, 1);
  screen.ClearScreen();
  for (const auto& t : kTitleTexts) {
    screen.MoveCursor(t.row, t.column);
    screen.WriteLine(t.text);
  }
  const Text panelRow = RepeatChar(kPanelWidth, kFullBlock);
  for (int i = 1; i <= kPanelRows; ++i) {
    screen.MoveCursor(5 + i, 3);
    screen.WriteLine(panelRow);
  }
  screen.SetColors(0, 7);
  int row = 6;
  for (const char* line : kStamp) {
    screen.MoveCursor(row++, 64);
    screen.WriteLine(line);
  }
}

void RepaintEntryField(TextScreen& screen) {
  screen.SetColors(7, 0);
  const Text fieldRow = RepeatChar(kFieldWidth, kLightShade);
  const Text bar = RepeatChar(kBarWidth, kFullBlock);
  for (int i = 1; i <= kFieldRows; ++i) {
    screen.MoveCursor(11 + i, 34);
    screen.WriteLine(fieldRow);
    screen.MoveCursor(18, 5);
    screen.WriteLine(bar);
  }
  screen.SetColors(0, 7);
}

}  // namespace envelope
