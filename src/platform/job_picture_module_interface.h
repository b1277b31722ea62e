/* The seam between the program and its picture module, envelope-picture.so: plain C only, so
 * that the module's C++ runtime and the program's never share an object, a string or an
 * exception. The module exports one symbol, envelope_picture_table, a function that returns
 * this table; the program uses it only when the table's version is the one it was built with.
 * No call lets an exception out. */
#ifndef ENVELOPE_JOB_PICTURE_MODULE_INTERFACE_H
#define ENVELOPE_JOB_PICTURE_MODULE_INTERFACE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ENVELOPE_PICTURE_VERSION 1u
#define ENVELOPE_PICTURE_SYMBOL "envelope_picture_table"

/* One envelope's PCL bytes and the screen area to draw it in (cells, 1-based). Texts are
 * NUL-terminated; media "" is Letter; protocol "symbols", "sixel", "kitty", or anything else:
 * as the environment says. */
struct envelope_picture_request {
  const char* job;
  size_t job_length;
  const char* media;
  const char* protocol;
  int top, left, rows, columns;
  int warning_row, warning_rows; /* the warnings start here, one a row, at column left */
};

/* What to write to draw the picture and to take it away again. The texts belong to the module
 * until release is called with the same struct. */
struct envelope_picture {
  const char* draw;
  size_t draw_length;
  const char* erase;
  size_t erase_length;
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
