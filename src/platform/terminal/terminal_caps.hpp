// What the terminal can do, from the terminfo database (ncurses' tinfo, not its screen layer)
// and the environment, with xterm's forms where the database has no entry.
#pragma once

#include <string>

#include "platform/terminal/render_caps.hpp"

namespace envelope::platform {

// What was found out about the terminal, before any decision.
struct TerminalFacts {
  std::string term;          // TERM
  std::string colorTerm;     // COLORTERM
  bool entryFound = false;   // terminfo has an entry for TERM
  int colors = -1;           // colors#, -1 when absent
  bool rgb = false;          // RGB or Tc: direct colour
  bool hasSs = false;        // Ss: DECSCUSR cursor styles
  bool insideTmux = false;   // TMUX is set: tmux takes DECSCUSR whatever its TERM says
  bool autoMargins = false;  // am
  bool lateWrap = false;     // xenl
  bool backColorErase = false;  // bce
  bool eraseChars = false;      // ech
  bool repeatChar = false;      // rep, in its ECMA-48 form CSI n b
};

// Reads the facts for the terminal on `fd` (TERM, COLORTERM, terminfo).
TerminalFacts ReadTerminalFacts(int fd);

// Decides what to rely on: 24-bit colour for COLORTERM=truecolor or 24bit or terminfo RGB/Tc,
// else 256 colours when colors >= 256, else the 16 or 8 ANSI colours; DECSCUSR where Ss is,
// the Linux console's cursor forms on TERM=linux; xterm's behaviour without an entry.
RenderCaps DecideRenderCaps(const TerminalFacts& facts);

inline RenderCaps QueryRenderCaps(int fd) { return DecideRenderCaps(ReadTerminalFacts(fd)); }

}  // namespace envelope::platform
