// The print job for one envelope: the PCL commands for font, landscape orientation, the empty
// lines, the left margin, the five address lines, page eject and printer reset, sent through
// the line printer channel. Settings and lines are only read.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "codepage/symbol_sets.hpp"
#include "job/address_lines.hpp"
#include "job/envelope_settings.hpp"
#include "services/line_printer.hpp"

namespace envelope {

// Past this many, a single-precision counter stops advancing; larger settings get this many.
inline constexpr std::uint32_t kMostBlankLines = 16'777'216;

// The number of whole k with 1 <= k <= blankLines, at most kMostBlankLines.
std::uint32_t BlankLineCount(float blankLines);

// Sends the whole job; a printer failure ends it at the failing byte (envelope::Failure).
void PrintEnvelope(LinePrinter& printer, const EnvelopeSettings& settings, const AddressLines& lines);

// One printed line in the symbol set of its bytes. A line in PC-8 goes out as the program sends
// a typed one; in another set it is ESC ( <id>, the bytes, ESC ( 10U, then the line end.
struct SetLine {
  Text bytes;
  codepage::SymbolSet set = codepage::SymbolSet::Pc8;
};

// An envelope of envelope-merge: the five lines, each in its set, and a sender's address.
struct MergedEnvelope {
  std::array<SetLine, kAddressLineCount> lines;
  std::vector<SetLine> sender;  // up to kAddressLineCount lines; none: the job stays as typed
};

// The job with these lines. With no sender and every line in PC-8 it is the job above, byte for
// byte. The sender's lines come after the fifth address line, in the upper left: from the first
// line of the page (ESC &a0R), each at 0.3 in from the edge of the logical page (ESC &a216H),
// in the address's font.
void PrintEnvelope(LinePrinter& printer, const EnvelopeSettings& settings, const MergedEnvelope& envelope);

}  // namespace envelope
