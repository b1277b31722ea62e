// cairo compresses each page of a PDF as a stream of its own, a few hundred bytes for an
// envelope, with zlib's default state: a hash table of 64 KB cleared for every stream (at 1,000
// pages, 65 M of the preview's 367 M instructions, 3 % of its time). A smaller hash for these
// streams (zlib's own memLevel 4: 4 KB) makes the same valid streams, a few bytes longer at most.
//
// cairo reaches zlib only through deflateInit, and finds this one first: a program that draws
// PDFs exports it, a module is searched before the libraries it brings, and a module that has
// cairo linked in has its calls bound to this one when it is linked. Compiled into each
// program and module that writes PDFs, not into a library: a module hides what its static
// libraries define. Every other way into zlib (deflateInit2, as libpng calls it) is zlib's own.
#include <zlib.h>

extern "C" __attribute__((used, visibility("default"))) int deflateInit_(z_streamp stream, int level, const char* version,
                                                                     int streamSize) {
  constexpr int kMemLevel = 4;
  return deflateInit2_(stream, level, Z_DEFLATED, MAX_WBITS, kMemLevel, Z_DEFAULT_STRATEGY, version, streamSize);
}
