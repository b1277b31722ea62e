#include "job/print_job.hpp"

#include <cmath>
#include <string>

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
constexpr const char* kSymbolSetStart = "\x1B(";
constexpr const char* kPc8 = "\x1B(10U";
constexpr const char* kFirstRow = "\x1B&a0R";
constexpr const char* kSenderColumn = "\x1B&a216H";  // 0.3 in, in decipoints

}  // namespace

std::uint32_t BlankLineCount(float blankLines) {
  if (!(blankLines >= 1.0f)) return 0;  // below 1, and not a number
  if (blankLines >= static_cast<float>(kMostBlankLines)) return kMostBlankLines;
  return static_cast<std::uint32_t>(std::floor(blankLines));
}

namespace {

// The job up to the margin command, the same for every envelope of the settings.
void StartJob(LinePrinter& printer, const EnvelopeSettings& settings) {
  const FontCommands& font = settings.fontMode == "PROPORTIONAL" ? kProportional : kFixed;
  printer.PrinterWriteLine(font.spacing);
  printer.PrinterWriteLine(font.typeface);
  printer.PrinterWriteLine(kLandscape);
  for (std::uint32_t k = BlankLineCount(settings.blankLines); k > 0; --k) printer.PrinterWriteLine("");
  printer.PrinterWrite(kLeftMarginStart);
  printer.PrinterWriteNumber(settings.leftMargin);
  printer.PrinterWriteLine(kLeftMarginEnd);
}

void EndJob(LinePrinter& printer) {
  printer.PrinterWriteLine(kEject);
  printer.PrinterWriteLine(kReset);
}

// The selection commands take no column of the printer line: a line breaks where it would in
// PC-8.
void WriteSetLine(LinePrinter& printer, const SetLine& line) {
  if (line.set == codepage::SymbolSet::Pc8) return printer.PrinterWriteLine(line.bytes);
  printer.PrinterWriteCommand(std::string(kSymbolSetStart) + codepage::InfoOf(line.set).id);
  printer.PrinterWrite(line.bytes);
  printer.PrinterWriteCommand(kPc8);
  printer.PrinterWriteLine("");
}

}  // namespace

void PrintEnvelope(LinePrinter& printer, const EnvelopeSettings& settings, const AddressLines& lines) {
  StartJob(printer, settings);
  for (const Text& line : lines) printer.PrinterWriteLine(line);
  EndJob(printer);
}

void PrintEnvelope(LinePrinter& printer, const EnvelopeSettings& settings, const MergedEnvelope& envelope) {
  StartJob(printer, settings);
  for (const SetLine& line : envelope.lines) WriteSetLine(printer, line);
  if (!envelope.sender.empty()) printer.PrinterWriteCommand(kFirstRow);
  for (const SetLine& line : envelope.sender) {
    printer.PrinterWriteCommand(kSenderColumn);
    WriteSetLine(printer, line);
  }
  EndJob(printer);
}

}  // namespace envelope
