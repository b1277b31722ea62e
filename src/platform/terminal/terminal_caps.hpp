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
  bool linuxConsole = false; // the descriptor is a virtual console of Linux, whatever TERM says
  bool insideScreen = false; // STY is set: a window of GNU screen, whatever TERM says
  bool autoMargins = false;  // am
  bool lateWrap = false;     // xenl
  bool backColorErase = false;  // bce
  bool eraseChars = false;      // ech
  bool repeatChar = false;      // rep, in its ECMA-48 form CSI n b
  std::string codeset;          // of the locale (LC_CTYPE from the environment)
  std::string acsc;             // acsc, smacs, rmacs, enacs
  std::string enterAcs;
  std::string exitAcs;
  std::string enableAcs;
};

// Reads the facts for the terminal on `fd` (TERM, COLORTERM, terminfo).
TerminalFacts ReadTerminalFacts(int fd);

// Decides what to rely on:
// - colours: the entry's own depth (none without colors#); COLORTERM=truecolor or 24bit raises
//   it to 24 bits only for an entry of 256 colours or more, terminfo RGB/Tc or a terminal known
//   for direct colour, and never inside GNU screen (TERM screen*, or STY), which has none; the Linux console (by TERM or found on the descriptor) has its 8 and 16;
// - REP only outside a UTF-8 locale (many terminals repeat no character beyond ASCII, or none);
// - DECSCUSR where the entry has Ss and on the terminals known to honour it without saying so;
//   the console's own cursor forms there; no shapes elsewhere;
// - erasing in the pen's colour (bce) never inside GNU screen, whatever the entry says;
// - full blocks painted as blanks in their colour everywhere (no seams between cells);
// - xterm's margins and erasing without an entry.
RenderCaps DecideRenderCaps(const TerminalFacts& facts);

inline RenderCaps QueryRenderCaps(int fd) { return DecideRenderCaps(ReadTerminalFacts(fd)); }

}  // namespace envelope::platform
