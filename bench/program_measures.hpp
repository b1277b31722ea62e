// Measures of the whole program, each beside its floor or peer in the same run.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "budget_table.hpp"
#include "peer_picture.hpp"

namespace bench {

// A job of 1,000,000 empty lines to /dev/null against a C program making the same one-byte
// write calls; best of `rounds` interleaved runs of each.
BudgetRow MeasurePrintJob(int rounds);

// A scripted run of 2,000 envelopes (keys from a file) to LPT1=pdf: against the same run to
// LPT1=file:; best of `rounds` interleaved runs of each.
BudgetRow MeasurePdfRun(int rounds);

// On an 80 x 25 pseudo-terminal (24-bit colour): the terminal bytes of the first complete main
// screen, the CPU used while waiting 3 s at the first prompt, and what a typed key costs
// (terminal bytes, write calls) at the end of a line in overwrite mode and in the middle of one
// in insert mode.
std::vector<BudgetRow> MeasureScreen();

// A terminal the first screen is compared on: its TERM, how the peer names its colours, and
// the most bytes the program may send, as a multiple of the peer's.
struct PeerTerminal {
  std::string label;  // "256 colours", "TERM=linux", ...
  std::string term;
  PeerColours colours;
  double budgetRatio;
};

// The terminals of the comparison: xterm-256color in 256 colours, tmux-256color, linux, vt100.
const std::vector<PeerTerminal>& PeerTerminals();

// The first screen on `terminal` (COLORTERM unset): the program's bytes against the ncurses peer
// drawing the same cells, whose picture file it writes.
struct PeerScreen {
  BudgetRow row;
  bool ok = false;  // the peer drew the same cells
  std::vector<std::string> programText;
  std::vector<std::string> programColours;
};
PeerScreen MeasureFirstScreenAgainstPeer(const std::filesystem::path& picture, const PeerTerminal& terminal);

// Exec to the first complete main screen, program against the ncurses peer drawing `picture`,
// both on an 80 x 25 pseudo-terminal in 256 colours; medians of `rounds` interleaved runs.
BudgetRow MeasureStart(int rounds, const std::filesystem::path& picture);

// A settings file whose first field is 100 MB: the program, fork to exit, against a C reader
// doing 512-byte reads and testing every byte; best of `rounds` interleaved runs, and the
// program's peak memory. Then the peak memory for a first field of 1 GB.
std::vector<BudgetRow> MeasureSettings(int rounds);

// envelope-merge: 10,000 envelopes of a CSV to file: against the interactive program fed the
// same addresses as keys (the same bytes); 1,000 against 10,000 envelopes to file: and to
// --preview; the peak memory for a CSV of 1 GB. Best of `rounds` runs.
std::vector<BudgetRow> MeasureMerge(int rounds);

// One envelope to a raw queue and to a PDF queue of a private scheduler, from the start of the
// program to the last byte at the printer, against lp of the same document (-o raw for the
// raw queue); medians of `rounds` interleaved runs of each.
std::vector<BudgetRow> MeasureCups(int rounds);

}  // namespace bench
