// The print job for one envelope: the PCL commands for font, landscape orientation, the empty
// lines, the left margin, the five address lines, page eject and printer reset, sent through
// the line printer channel. Settings and lines are only read.
#pragma once

#include <cstdint>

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

}  // namespace envelope
