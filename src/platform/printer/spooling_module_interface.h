/* The seam between the program and its printer module, envelope-spooling.so: plain C only, so
 * that the module's C++ runtime and the program's never share an object, a string or an
 * exception. The module exports one symbol, envelope_spooling_table, a function that returns
 * this table; the program uses it only when the table's version is the one it was built with.
 * Statuses are the program's port statuses as numbers (0: ok). Texts out of the module are
 * copied into the caller's buffer, snprintf-style: the return value is the text's length, and
 * at most size - 1 bytes and a NUL are written. No call lets an exception out. */
#ifndef ENVELOPE_SPOOLING_MODULE_INTERFACE_H
#define ENVELOPE_SPOOLING_MODULE_INTERFACE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ENVELOPE_SPOOLING_VERSION 1u
#define ENVELOPE_SPOOLING_SYMBOL "envelope_spooling_table"

enum envelope_spooling_kind { ENVELOPE_SPOOLING_PDF = 1, ENVELOPE_SPOOLING_CUPS = 2, ENVELOPE_SPOOLING_IPP = 3 };
enum envelope_spooling_format { ENVELOPE_SPOOLING_AUTO = 0, ENVELOPE_SPOOLING_PCL = 1, ENVELOPE_SPOOLING_PDF_FORMAT = 2 };

/* What the printer is: a PDF file, a CUPS queue or a printer reached with IPP. Texts are NUL-terminated; media is NULL
 * when none was given. Times in milliseconds. */
struct envelope_spooling_target {
  int kind;
  const char* path;     /* pdf; ipp: the printer's URI, without the query */
  const char* media;    /* pdf, cups, ipp; NULL: the default paper */
  const char* queue;    /* cups: "" for the default destination */
  const char* instance; /* cups */
  int format;           /* cups */
  int64_t not_ready_ms;
  int64_t connect_ms;
  int64_t close_drain_ms;
  int64_t scheduler_ms;
};

typedef struct envelope_spooling_port envelope_spooling_port; /* the module's own */

struct envelope_spooling_module {
  uint32_t version; /* ENVELOPE_SPOOLING_VERSION */
  /* NULL when the port cannot be made (no memory); nothing is opened yet. */
  envelope_spooling_port* (*create)(const struct envelope_spooling_target* target);
  int (*open)(envelope_spooling_port* port);
  int (*write_byte)(envelope_spooling_port* port, uint8_t byte);
  int (*end_job)(envelope_spooling_port* port);
  int (*idle)(envelope_spooling_port* port);
  void (*close)(envelope_spooling_port* port);
  size_t (*describe)(const envelope_spooling_port* port, char* buffer, size_t size);
  size_t (*reason)(const envelope_spooling_port* port, char* buffer, size_t size);
  size_t (*end_of_run_report)(const envelope_spooling_port* port, char* buffer, size_t size);
  void (*destroy)(envelope_spooling_port* port);
};

/* The type of the exported function. */
typedef const struct envelope_spooling_module* (*envelope_spooling_entry)(void);

#ifdef __cplusplus
}
#endif

#endif
