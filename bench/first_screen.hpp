// The first complete main screen: the prompt "#1 -----> " on row 12 from column 24, with the
// cursor shown in the input cell after it.
#pragma once

#include <string>

#include "e2e.hpp"

namespace bench {

inline constexpr int kPromptRow = 12;
inline constexpr int kInputColumn = 34;

inline bool FirstScreenShown(const envelope::test::VtScreen& screen) {
  return screen.TextAt(kPromptRow, 24, 10) == "#1 -----> " && screen.CursorVisible() &&
         screen.CursorRow() == kPromptRow && screen.CursorCol() == kInputColumn;
}

// A directory holding the standard settings file, for the program to start in.
inline void WriteStandardSettings(const envelope::test::TempDir& dir) { dir.Write("ENV.DAT", envelope::test::kStandardSettings); }

// 80 x 25, xterm-256color with 24-bit colour.
inline envelope::test::PtyOptions ProgramOnTerminal(const envelope::test::TempDir& dir) {
  envelope::test::PtyOptions options;
  options.workingDirectory = dir.Path();
  return options;
}

// 80 x 25, xterm-256color without 24-bit colour: the palette of 256.
inline envelope::test::PtyOptions ProgramOn256Colours(const envelope::test::TempDir& dir) {
  envelope::test::PtyOptions options = ProgramOnTerminal(dir);
  options.environment["COLORTERM"] = std::nullopt;
  return options;
}

// The ncurses peer (ncurses_peer.c) on the terminal of `options`, in its environment.
inline envelope::test::PtyOptions PeerOnTerminal(envelope::test::PtyOptions options) {
  options.argv = {NCURSES_PEER};
  return options;
}

}  // namespace bench
