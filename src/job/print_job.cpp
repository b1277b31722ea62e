#include "job/print_job.hpp"

#include <cmath>

namespace envelope {
namespace {

struct FontCommands {
  const char* spacing;
  const char* typeface;
};

constexpr FontCommands kProportional = {"\x1B(s1P", "\x1B(s4101T"};
constexpr FontCommands kFixed = {"\x1B(s0P", "\x1B(s3T"};

constexpr const char* kLandscape = "\x1B&l1O";
constexpr const char* kLeftMarginStart = "\x1B&a";
constexpr const char* kLeftMarginEnd = "L";
constexpr const char* kEject = "\x1B&l0H";
constexpr const char* kReset = "\x1B" "E";

}  // namespace

std::uint32_t BlankLineCount(float blankLines) {
  if (!(blankLines >= 1.0f)) return 0;  // below 1, and not a number
  if (blankLines >= static_cast<float>(kMostBlankLines)) return kMostBlankLines;
  return static_cast<std::uint32_t>(std::floor(blankLines));
}

void PrintEnvelope(LinePrinter& printer, const EnvelopeSettings& settings, const AddressLines& lines) {
  const FontCommands& font = settings.fontMode == "PROPORTIONAL" ? kProportional : kFixed;
  printer.PrinterWriteLine(font.spacing);
  printer.PrinterWriteLine(font.typeface);
  printer.PrinterWriteLine(kLandscape);
  for (std::uint32_t k = BlankLineCount(settings.blankLines); k > 0; --k) printer.PrinterWriteLine("");
  printer.PrinterWrite(kLeftMarginStart);
  printer.PrinterWriteNumber(settings.leftMargin);
  printer.PrinterWriteLine(kLeftMarginEnd);
  for (const Text& line : lines) printer.PrinterWriteLine(line);
  printer.PrinterWriteLine(kEject);
  printer.PrinterWriteLine(kReset);
}

}  // namespace envelope
