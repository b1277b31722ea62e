// cairo compresses each page of a PDF as a stream of its own, a few hundred bytes for an
// envelope, with zlib's default state: a hash table of 64 KB cleared for every stream (at 1,000
// pages, 65 M of the preview's 367 M instructions, 3 % of its time). memLevel 7 halves it: at
// 1,000 pages that costs what memLevel 4 (a 4 KB hash) costs, and it keeps the font subset's
// stream (5 KB that hardly compress) in one block: memLevel 4 cuts it into blocks of 1 K symbols,
// each with code trees of its own, and took 0.39 ms for it where this takes 0.19 ms, on the way
// to every PDF queue's job. An envelope's streams come out as zlib's default state makes them
// (a one-page PDF of 6,171 bytes; 6,255 with memLevel 4).
//
// cairo reaches zlib only through deflateInit, and finds this one first: a program that draws
// PDFs exports it, a module is searched before the libraries it brings, and a module that has
// cairo linked in has its calls bound to this one when it is linked. Compiled into each
// program and module that writes PDFs, not into a library: a module hides what its static
// libraries define. Every other way into zlib (deflateInit2, as libpng calls it) is zlib's own.
#include <zlib.h>

extern "C" __attribute__((used, visibility("default"))) int deflateInit_(z_streamp stream, int level, const char* version,
                                                                     int streamSize) {
  constexpr int kMemLevel = 7;
  return deflateInit2_(stream, level, Z_DEFLATED, MAX_WBITS, kMemLevel, Z_DEFAULT_STRATEGY, version, streamSize);
}
