// The byte sequences terminals send for keys, as data: fixed rows for the forms that carry no
// parameters (rxvt's lower-case arrows, the Linux console's F1-F5, the keypad, the three
// control bytes that are not their own character), and the rows the current terminal's
// terminfo entry names. The xterm forms with modifier parameters (CSI 1;5D, CSI 15;2~, SS3 P,
// rxvt's CSI 5^ and CSI 2$) are decoded from their parameters (key_parameter_forms.hpp).
#pragma once

#include <string>
#include <vector>

#include "platform/keys/key_event.hpp"

namespace envelope::platform {

struct KeySequence {
  std::string bytes;  // one byte, or ESC and what follows it
  KeyEvent event;
};

// Rows every terminal gets. Single bytes:
//   0x00 (Ctrl-Space, Ctrl-@, Ctrl-2)   -> Key::Ctrl2
//   0x7F (Backspace on every terminal)  -> Char(8), the PC's Backspace
//   0x08 (Ctrl-Backspace; also Ctrl-H)  -> Char(127), the PC's Ctrl-Backspace
// Every other byte below 0x80 is its own character key.
std::vector<KeySequence> BuiltInKeySequences();

// The key capabilities of terminal type `termName` (nullptr: $TERM) as rows: arrows, Home,
// End, PgUp, PgDn, Insert, Delete, Backspace, Shift-Tab, their Shift/Ctrl/Alt forms (kLFT5 and
// the like) and kf1..kf63, the F-keys past 12 mapped back by xterm's numbering (F13-F24
// Shift, F25-F36 Ctrl, F37-F48 Ctrl+Shift, F49-F60 Alt, F61-F63 Alt+Shift plus F1-F12). An
// F-key row past 12 is left out when the built-in rows or the parameter forms already decode
// its bytes: terminals that number their shifted keys otherwise (Linux console, rxvt) send
// forms those know better. Empty when the terminal type is unknown. Leaves the terminfo entry
// the program has loaded (if any) in force.
std::vector<KeySequence> TerminfoKeySequences(const char* termName = nullptr);

// The table for the terminal this program runs on: its terminfo rows first (they win), then
// the built-in rows.
std::vector<KeySequence> TerminalKeySequences();

}  // namespace envelope::platform
