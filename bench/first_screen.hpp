// The first complete main screen: the prompt "#1 -----> " on row 12 from column 24, with the
// cursor shown in the input cell after it.
#pragma once

#include <string>

#include "e2e.hpp"

namespace bench {

inline constexpr int kPromptRow = 12;
inline constexpr int kInputColumn = 34;

inline bool FirstScreenShown(const e2e::VtScreen& screen) {
  return screen.TextAt(kPromptRow, 24, 10) == "#1 -----> " && screen.CursorVisible() &&
         screen.CursorRow() == kPromptRow && screen.CursorCol() == kInputColumn;
}

// A directory holding the standard settings file, for the program to start in.
inline void WriteStandardSettings(const e2e::TempDir& dir) { dir.Write("ENV.DAT", e2e::kStandardSettings); }

// 80 x 25, xterm-256color with 24-bit colour.
inline e2e::PtyOptions ProgramOnTerminal(const e2e::TempDir& dir) {
  e2e::PtyOptions options;
  options.workingDirectory = dir.Path();
  return options;
}

// 80 x 25, xterm-256color without 24-bit colour: the palette of 256.
inline e2e::PtyOptions ProgramOn256Colours(const e2e::TempDir& dir) {
  e2e::PtyOptions options = ProgramOnTerminal(dir);
  options.environment["COLORTERM"] = std::nullopt;
  return options;
}

// The ncurses peer (ncurses_peer.c) on the terminal of `options`, in its environment.
inline e2e::PtyOptions PeerOnTerminal(e2e::PtyOptions options) {
  options.argv = {NCURSES_PEER};
  return options;
}

}  // namespace bench
