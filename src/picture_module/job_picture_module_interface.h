/* The seam between the program and its picture module, envelope-picture.so: plain C only, so
 * that the module's C++ runtime and the program's never share an object, a string or an
 * exception. The module exports one symbol, envelope_picture_table, a function that returns
 * this table; the program uses it only when the table's version is the one it was built with.
 * No call lets an exception out.
 *
 * The module draws; the program places: the picture comes back as pieces of text, each with the
 * cell it is written at, and the program's terminal layer moves there, writes them and puts its
 * screen back afterwards. The module neither moves the cursor nor opens the terminal. */
#ifndef ENVELOPE_JOB_PICTURE_MODULE_INTERFACE_H
#define ENVELOPE_JOB_PICTURE_MODULE_INTERFACE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ENVELOPE_PICTURE_VERSION 2u
#define ENVELOPE_PICTURE_SYMBOL "envelope_picture_table"

/* One envelope's PCL bytes and the room for its picture. Texts are NUL-terminated; media "" is
 * Letter; protocol "symbols", "sixel", "kitty", "iterm2", or anything else: as the environment
 * says. */
struct envelope_picture_request {
  const char* job;
  size_t job_length;
  const char* media;
  const char* protocol;
  int rows, columns;            /* the picture fits in this many cells */
  int cell_width, cell_height;  /* a cell in pixels; 0 where the terminal does not tell */
  int ascii_only;               /* 1: the terminal takes ASCII only (its locale is not UTF-8) */
};

/* How the pieces are drawn. */
enum envelope_picture_kind {
  ENVELOPE_PICTURE_SYMBOLS = 0, /* coloured text: one piece a row of cells */
  ENVELOPE_PICTURE_KITTY = 1,   /* a graphics sequence a page, written at its top-left cell */
  ENVELOPE_PICTURE_SIXELS = 2,
  ENVELOPE_PICTURE_ITERM2 = 3
};

/* A piece of text and the cell it starts at, 0-based from the picture's top-left cell. */
struct envelope_picture_piece {
  const char* text;
  size_t length;
  int row, column;
};

/* The picture, its size in cells and its pieces; they belong to the module until release is
 * called with the same struct. */
struct envelope_picture {
  int kind; /* enum envelope_picture_kind */
  int rows, columns;
  /* The drawing: symbols are UTF-8 text with their colours (SGR), ending in the default ones,
   * the printed lines written in cells where they land on the page (block symbols cannot show
   * them readably); the graphics protocols' sequences as they are. */
  const struct envelope_picture_piece* pieces;
  size_t piece_count;
  /* What may print wrong, one line each (ASCII), row and column 0. */
  const struct envelope_picture_piece* warnings;
  size_t warning_count;
  void* owner; /* the module's own */
};

struct envelope_picture_module {
  uint32_t version; /* ENVELOPE_PICTURE_VERSION */
  /* 1 and the picture filled, or 0 when the job cannot be drawn (nothing to release). */
  int (*draw)(const struct envelope_picture_request* request, struct envelope_picture* picture);
  void (*release)(struct envelope_picture* picture);
};

/* The type of the exported function. */
typedef const struct envelope_picture_module* (*envelope_picture_entry)(void);

#ifdef __cplusplus
}
#endif

#endif
