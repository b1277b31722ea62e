// What the first bytes of an input say before it is read as text: whether it is UTF-16 without
// a byte order mark (known from where its zero bytes are), and whether it can be an address
// book at all. A file of zero bytes, random bytes or one endless line is refused here, in the
// time it takes to read its first mebibyte, instead of being read to its end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace envelope::merge {

// How much of the start is looked at.
inline constexpr std::size_t kStartLookedAt = 1 << 20;

// "UTF-16LE" or "UTF-16BE" when the zero bytes of `start` all fall on one side of its byte
// pairs and its line feeds on the other, as in text of Latin letters written in UTF-16; empty
// otherwise. A start with a byte
// order mark is left to the mark.
std::string Utf16ByItsZeroBytes(std::string_view start);

// What makes `start` (the first kStartLookedAt bytes, or all of them when `whole`) no address
// book, empty when nothing does: zero bytes in what would be UTF-8 (the encoding is named
// as --encoding would name it), no line end at all. `encoding`: the one named on the command
// line, empty for none.
std::string StartProblem(std::string_view start, bool whole, const std::string& encoding);

}  // namespace envelope::merge
