/* The ncurses peer of the first screen: draws the cells of a picture file with ncurses and
 * waits for a key, as a small curses program showing the same screen would.
 * Usage: ncurses_peer PICTURE-FILE
 * The file: "ROWS COLS CURSOR-ROW CURSOR-COL" on its first line, then one line per cell, row
 * by row: "FG BG REVERSE GLYPH" with FG and BG colour numbers of the terminal (indexes of the
 * 256-colour palette, or the eight ANSI colours), REVERSE 1 for reverse video, else 0, and GLYPH
 * in UTF-8. On a terminal without colours the colours are left out. */
#include <curses.h>
#include <locale.h>
#include <stdio.h>
#include <string.h>

#define MAX_PAIRS 64

static int pairFg[MAX_PAIRS];
static int pairBg[MAX_PAIRS];
static int pairCount;

static short PairOf(int fg, int bg) {
  for (int i = 0; i < pairCount; ++i) {
    if (pairFg[i] == fg && pairBg[i] == bg) return (short)(i + 1);
  }
  if (pairCount == MAX_PAIRS) return 0;
  pairFg[pairCount] = fg;
  pairBg[pairCount] = bg;
  ++pairCount;
  init_pair((short)pairCount, (short)fg, (short)bg);
  return (short)pairCount;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s PICTURE-FILE\n", argv[0]);
    return 2;
  }
  FILE* in = fopen(argv[1], "r");
  int rows, cols, cursorRow, cursorCol;
  if (in == NULL || fscanf(in, "%d %d %d %d\n", &rows, &cols, &cursorRow, &cursorCol) != 4) return 1;
  setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  const int colours = has_colors();
  if (colours) start_color();
  char line[64];
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      int fg, bg, reverse, used = 0;
      if (fgets(line, sizeof line, in) == NULL || sscanf(line, "%d %d %d %n", &fg, &bg, &reverse, &used) != 3) {
        endwin();
        return 1;
      }
      char* glyph = line + used;
      glyph[strcspn(glyph, "\n")] = '\0';
      if (glyph[0] == '\0') strcpy(glyph, " ");
      attr_set(reverse ? A_REVERSE : A_NORMAL, colours ? PairOf(fg, bg) : 0, NULL);
      mvaddstr(r, c, glyph);
    }
  }
  fclose(in);
  move(cursorRow - 1, cursorCol - 1);
  curs_set(1);
  refresh();
  getch();
  endwin();
  return 0;
}
