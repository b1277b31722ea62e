// Measures of the whole program, each beside its floor or peer in the same run.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "budget_table.hpp"

namespace bench {

// A job of 1,000,000 empty lines to /dev/null against a C program making the same one-byte
// write calls; best of `rounds` interleaved runs of each.
BudgetRow MeasurePrintJob(int rounds);

// A scripted run of 2,000 envelopes (keys from a file) to LPT1=pdf: against the same run to
// LPT1=file:; best of `rounds` interleaved runs of each.
BudgetRow MeasurePdfRun(int rounds);

// envelope-preview drawing 1, 10, 100 and 1,000 envelopes (one landscape Letter page each) into
// a PDF, against cupsfilter drawing the same pages' text into a PDF as a user runs it (the text
// file named, the PDF on standard output); medians of `pairs` interleaved runs of each, and the
// preview's peak memory at 1,000 pages.
std::vector<BudgetRow> MeasurePreviewPdf(int pairs);

// On an 80 x 25 pseudo-terminal (24-bit colour): the terminal bytes of the first complete main
// screen, the CPU used while waiting 3 s at the first prompt, and what a typed key costs
// (terminal bytes, write calls) at the end of a line in overwrite mode and in the middle of one
// in insert mode.
std::vector<BudgetRow> MeasureScreen();

// A terminal the first screen is compared on: its TERM, and the most bytes the program may
// send there, as a multiple of the ncurses peer's.
struct PeerTerminal {
  std::string term;
  double bytesBudget;
};

// The terminals of the comparison: xterm-256color, tmux-256color, screen, linux, vt100 and
// xterm-kitty, each in the locales C.UTF-8 and C.
const std::vector<PeerTerminal>& PeerTerminals();
const std::vector<std::string>& FirstScreenLocales();

// The first complete main screen on an 80 x 25 pseudo-terminal of each terminal in each locale
// (COLORTERM unset), the program against the ncurses peer drawing the same cells with its cells
// compiled in: two rows each, the terminal bytes, and the time from exec to the complete screen
// (medians of `rounds` interleaved runs of each); then the program's peak memory there.
std::vector<BudgetRow> MeasureFirstScreens(int rounds);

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

// One envelope to a driverless printer (ippeveprinter on loopback) with LPT1=ipp://, from the
// start of the program to the printer's end of the job, against lp of the same PDF to a
// driverless queue of the same printer; medians of `rounds` interleaved runs of each.
BudgetRow MeasureIpp(int rounds);

}  // namespace bench
