// A terminal emulator (libvterm) that the program's output is fed into, read back cell by cell.
// Rows and columns are 1-based, as on the program's own screen.
#pragma once

#include <vterm.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace envelope::test {

// Colour numbers of the PC's sixteen colours (0 black, 1 blue, ... 7 light grey, ... 15 white).
inline constexpr int kDefaultColour = -1;  // the terminal's own default colour: never acceptable
inline constexpr int kOtherColour = -2;    // a 24-bit colour that is none of the sixteen

struct Colours {
  int fg = kDefaultColour;
  int bg = kDefaultColour;
  bool blink = false;
  friend auto operator<=>(const Colours&, const Colours&) = default;
};

// Maps colour pairs to the letters of a colour picture. Pairs not in the legend show as '?',
// cells with a default colour as '-', reverse-video cells as '!'.
using Legend = std::map<Colours, char>;

// B light grey on blue, W black on light grey, K light grey on black.
const Legend& StandardLegend();

struct Cell {
  std::string text = " ";  // UTF-8; a blank cell reads " "
  Colours colours;
  bool reverse = false;
};

// F1 to F12 for VtScreen::Key and PtySession::SendKey.
inline VTermKey FunctionKey(int n) { return static_cast<VTermKey>(VTERM_KEY_FUNCTION(n)); }

enum class CursorShape { Block, Underline, BarLeft };

class VtScreen {
 public:
  // `reply` receives what the terminal answers to the program's queries.
  VtScreen(int rows, int cols, std::function<void(std::string_view)> reply = {});
  ~VtScreen();
  VtScreen(const VtScreen&) = delete;
  VtScreen& operator=(const VtScreen&) = delete;

  void Feed(std::string_view bytes);
  // Types a key or a character the way this terminal encodes it in its current modes; the bytes
  // go to `reply`.
  void Key(VTermKey key, VTermModifier modifiers = VTERM_MOD_NONE);
  void Char(char32_t character, VTermModifier modifiers = VTERM_MOD_NONE);
  void Resize(int rows, int cols);

  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  Cell CellAt(int row, int col) const;
  // The cell as libvterm holds it, for readers that decode its colours in their own terms.
  VTermScreenCell RawCellAt(int row, int col) const;
  std::string TextAt(int row, int col, int cells) const;  // the text of `cells` cells
  std::vector<std::string> TextRows() const;              // every row, blank = ' '
  std::vector<std::string> ColourRows(const Legend& legend = StandardLegend()) const;

  int CursorRow() const;
  int CursorCol() const;
  bool CursorVisible() const { return cursorVisible_; }
  CursorShape Shape() const { return cursorShape_; }
  bool CursorBlink() const { return cursorBlink_; }
  int BellCount() const { return bells_; }
  int LinesScrolledOff() const { return scrolledOff_; }  // lines pushed off the top

  // The text rows framed with row numbers, the cursor and the bells, for failure messages.
  std::string Dump() const;

 private:
  struct Callbacks;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int rows_;
  int cols_;
  std::function<void(std::string_view)> reply_;
  std::string pendingUtf8_;  // an incomplete UTF-8 sequence held back for the next Feed
  // REP (CSI n b) is written out here as the character n times: libvterm 0.1 takes a repeat
  // that ends next to the last column for one that reaches it and wraps the next character.
  enum class RepeatScan : unsigned char { Ground, Escape, Count, OtherCsi };
  RepeatScan repeatScan_ = RepeatScan::Ground;
  std::string repeatHeld_;   // the sequence being read: ESC [ and digits
  std::string lastGraphic_;  // the bytes of the character written last, if nothing came since
  std::string ExpandRepeats(std::string_view bytes);
  bool cursorVisible_ = true;
  bool cursorBlink_ = true;
  CursorShape cursorShape_ = CursorShape::Block;
  int bells_ = 0;
  int scrolledOff_ = 0;
};

// The colour number of a 24-bit colour, exact match only; kOtherColour otherwise.
int DosColourOfRgb(int red, int green, int blue);
// The colour number shown for an xterm palette index: 0-15 by their ANSI meaning, 16-255 the
// nearest of the sixteen to xterm's palette entry.
int DosColourOfIndex(int index);
// The red, green and blue of a colour number, and of an xterm palette index above 15.
std::array<int, 3> DosRgb(int colour);
std::array<int, 3> XtermPaletteRgb(int index);

}  // namespace envelope::test
