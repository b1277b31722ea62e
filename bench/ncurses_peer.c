/* The ncurses peer of the first screen: the program's first main screen (the standard settings,
 * the prompt "#1 -----> " with the cursor after it) with its cells compiled in, drawn with
 * ncurses on the terminal of TERM as a small curses program showing that screen would: raw
 * mode, no echo, each cell in the colours the terminal can show (the 256-colour palette, the
 * eight ANSI colours, or none), the cursor after the prompt, then a key. (ncurses enters the
 * alternate screen where the entry has one, which the program does not: a few bytes.)
 * Its visible cells are the program's: a full block is a blank painted in the block's colour
 * (reverse video without colours), and outside a UTF-8 locale the lines and the shade come from
 * the terminal's alternate character set. Usage: ncurses_peer */
#include <curses.h>
#include <langinfo.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>

#define ROWS 25
#define COLS 80
#define CURSOR_ROW 12
#define CURSOR_COL 34

/* The screen: each row's glyphs in UTF-8, and each cell's colours as a letter. */
static const char* const kText[ROWS] = {
    "                        HP Laser Jet  Kestrelmailforge                          ",
    "                              By the Kestrel crew                               ",
    "                                                                                ",
    "                        INSERT ENVELOPE IN PRINTER NOW!                         ",
    "                                                                                ",
    "  █████████████████████████████████████████████████████████████╓───────╖████    ",
    "  █████████████████████████████████████████████████████████████║It WILL║████    ",
    "  █████████████████████████████████████████████████████████████║Be 30¢!║████    ",
    "  █████████████████████████████████████████████████████████████╙───────╜████    ",
    "  ██████████████████████████████████████████████████████████████████████████    ",
    "  ██████████████████████████████████████████████████████████████████████████    ",
    "  █████████████████████#1 -----> ░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░███████████    ",
    "  ███████████████████████████████░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░███████████    ",
    "  ███████████████████████████████░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░███████████    ",
    "  ███████████████████████████████░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░███████████    ",
    "  ███████████████████████████████░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░███████████    ",
    "  ██████████████████████████████████████████████████████████████████████████    ",
    "  ██████████████████████████████████████████████████████████████████████████    ",
    "  ██████████████████████████████████████████████████████████████████████████    ",
    "  ██████████████████████████████████████████████████████████████████████████    ",
    "                                                                                ",
    "                                                                                ",
    "  Press <Ctrl-C> to EXIT at any time.                                           ",
    "                                                                                ",
    "                                                                                ",
};

/* B light grey on blue, W black on light grey, K light grey on black. */
static const char* const kColours[ROWS] = {
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBWWWWWWWWWBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBWWWWWWWWWBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBWWWWWWWWWBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBWWWWWWWWWBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBWWWWWWWWWWKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
    "BBBBKKKKKKKKKKKKKKKBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
};

/* The three colours of the letters, and the terminal's number for each: the nearest of the
 * 256-colour palette to black, the PC's blue (0000AA) and light grey (AAAAAA), and the ANSI
 * colour. */
enum { kBlack = 0, kBlue = 1, kGrey = 2 };
static const short kPalette256[3] = {16, 19, 248};
static const short kAnsi[3] = {COLOR_BLACK, COLOR_BLUE, COLOR_WHITE};

static int ForegroundOf(char letter) { return letter == 'W' ? kBlack : kGrey; }
static int BackgroundOf(char letter) { return letter == 'B' ? kBlue : letter == 'W' ? kGrey : kBlack; }

#define MAX_PAIRS 16
static int pairFg[MAX_PAIRS];
static int pairBg[MAX_PAIRS];
static int pairCount;
static const short* colourNumbers;

static short PairOf(int fg, int bg) {
  for (int i = 0; i < pairCount; ++i) {
    if (pairFg[i] == fg && pairBg[i] == bg) return (short)(i + 1);
  }
  pairFg[pairCount] = fg;
  pairBg[pairCount] = bg;
  ++pairCount;
  init_pair((short)pairCount, colourNumbers[fg], colourNumbers[bg]);
  return (short)pairCount;
}

/* Outside UTF-8: the glyph from the alternate character set, or its nearest ASCII. */
static chtype NarrowGlyph(const char* glyph, int length) {
  static const struct {
    const char* utf8;
    int acs;  /* an index of acs_map */
  } kAcs[] = {{"╓", 'l'}, {"╖", 'k'}, {"╙", 'm'}, {"╜", 'j'}, {"─", 'q'}, {"║", 'x'}, {"░", 'a'}};
  if (length == 1) return (chtype)(unsigned char)glyph[0];
  for (size_t i = 0; i < sizeof kAcs / sizeof kAcs[0]; ++i) {
    if (strncmp(glyph, kAcs[i].utf8, (size_t)length) == 0) return NCURSES_ACS(kAcs[i].acs);
  }
  return strncmp(glyph, "¢", (size_t)length) == 0 ? 'c' : '?';
}

static int Utf8Length(unsigned char lead) { return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1; }

int main(void) {
  setlocale(LC_ALL, "");
  const int utf8 = strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  initscr();
  raw();
  noecho();
  const int colours = has_colors();
  if (colours) {
    start_color();
    colourNumbers = COLORS >= 256 ? kPalette256 : kAnsi;
  }
  for (int r = 0; r < ROWS; ++r) {
    const char* glyph = kText[r];
    for (int c = 0; c < COLS; ++c) {
      const int length = Utf8Length((unsigned char)*glyph);
      const char letter = kColours[r][c];
      const int block = length == 3 && strncmp(glyph, "█", 3) == 0;
      int fg = ForegroundOf(letter);
      int bg = block ? fg : BackgroundOf(letter);
      attr_t attr = A_NORMAL;
      if (!colours) attr = block ? A_REVERSE : A_NORMAL;
      attr_set(attr, colours ? PairOf(fg, bg) : 0, NULL);
      if (block) {
        mvaddch(r, c, ' ');
      } else if (utf8) {
        char one[5] = {0};
        memcpy(one, glyph, (size_t)length);
        mvaddstr(r, c, one);
      } else {
        mvaddch(r, c, NarrowGlyph(glyph, length));
      }
      glyph += length;
    }
  }
  move(CURSOR_ROW - 1, CURSOR_COL - 1);
  curs_set(1);
  refresh();
  getch();
  endwin();
  return 0;
}
