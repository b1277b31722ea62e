/* The seam between the program and its printer modules: plain C only, so that a module's C++
 * runtime and the program's never share an object, a string or an exception. envelope-cups.so
 * (libcups and nothing else) has the cups: printer and exports envelope_cups_table;
 * envelope-spooling.so (cairo, fontconfig) has the pdf: printer and exports
 * envelope_spooling_table, and the drawing of an envelope as PDF for a queue that takes PDF,
 * envelope_drawing_table; envelope-cups.so also lists the printers that answer,
 * envelope_printers_table; envelope-ipp.so (cairo and libcups) has the ipp: printer and exports
 * envelope_ipp_table. Each is a function that returns its table; the program uses a table
 * only when its version is the one it was built with.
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

#define ENVELOPE_SPOOLING_VERSION 2u
#define ENVELOPE_SPOOLING_SYMBOL "envelope_spooling_table"
#define ENVELOPE_CUPS_SYMBOL "envelope_cups_table"
#define ENVELOPE_DRAWING_SYMBOL "envelope_drawing_table"
#define ENVELOPE_PRINTERS_SYMBOL "envelope_printers_table"
#define ENVELOPE_IPP_SYMBOL "envelope_ipp_table"

enum envelope_spooling_kind { ENVELOPE_SPOOLING_PDF = 1, ENVELOPE_SPOOLING_CUPS = 2, ENVELOPE_SPOOLING_IPP = 3 };
enum envelope_spooling_format { ENVELOPE_SPOOLING_AUTO = 0, ENVELOPE_SPOOLING_PCL = 1, ENVELOPE_SPOOLING_PDF_FORMAT = 2 };

/* Envelopes drawn as PDF, for a print queue that takes PDF; one per run of a port. */
typedef struct envelope_drawing envelope_drawing;

struct envelope_drawing_module {
  uint32_t version; /* ENVELOPE_SPOOLING_VERSION */
  /* paper: the paper the pages are drawn on (the program's paper number). NULL: no memory. */
  envelope_drawing* (*create)(int paper);
  /* One envelope's PCL job as a PDF document in *pdf (free it with free_pdf), its length in
   * *pdf_length; a length of 0 when the envelope has no ink, and so no page. envelope: its
   * number in the run, for the layout warnings. 0, or -1 when it could not be drawn. */
  int (*draw_pdf)(envelope_drawing* drawing, const char* job, size_t length, int envelope, char** pdf,
                  size_t* pdf_length);
  void (*free_pdf)(char* pdf);
  /* What may print wrong on the envelopes drawn so far, lines for standard error. */
  size_t (*warnings)(const envelope_drawing* drawing, char* buffer, size_t size);
  void (*destroy)(envelope_drawing* drawing);
};

/* The drawing's table, loaded when the first envelope goes to a queue as PDF; NULL, with the
 * reason in the buffer, when it cannot be. */
typedef const struct envelope_drawing_module* (*envelope_drawing_loader)(void* context, char* reason, size_t size);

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
  envelope_drawing_loader drawing; /* cups */
  void* drawing_context;           /* passed to drawing */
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
  size_t (*job_key)(const envelope_spooling_port* port, char* buffer, size_t size);
  int (*last_job_uncertain)(const envelope_spooling_port* port); /* 1: uncertain */
  int (*queue_full)(const envelope_spooling_port* port);         /* 1: full for now */
  /* fates[i] for keys[i]: 0 kept, 1 gone, 2 unknown. */
  void (*fates_of)(envelope_spooling_port* port, const char* const* keys, size_t count, int* fates);
  /* The run's lost jobs, one "KEY<TAB>REASON" line each; found at the first call, kept after. */
  size_t (*lost_jobs)(envelope_spooling_port* port, char* buffer, size_t size);
  void (*destroy)(envelope_spooling_port* port);
};

/* The printers that answer here, for --printers (envelope-cups.so): each told to `found` as the
 * LPT1 value that prints to it and what it is. */
typedef void (*envelope_printer_found)(void* context, const char* lpt1, const char* what);

struct envelope_printers_module {
  uint32_t version; /* ENVELOPE_SPOOLING_VERSION */
  /* The scheduler's queues (it is given scheduler_ms for each request) and the driverless
   * printers DNS-SD finds in browse_ms. */
  void (*list)(int64_t browse_ms, int64_t scheduler_ms, envelope_printer_found found, void* context);
};

/* The types of the exported functions. */
typedef const struct envelope_spooling_module* (*envelope_spooling_entry)(void);
typedef const struct envelope_drawing_module* (*envelope_drawing_entry)(void);
typedef const struct envelope_printers_module* (*envelope_printers_entry)(void);

#ifdef __cplusplus
}
#endif

#endif
