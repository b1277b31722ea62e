#include "app/command_line.hpp"

#include "platform/printer/printers_here.hpp"
#include "version.hpp"

namespace envelope {
namespace {

struct InformationOption {
  const char* name;
  std::string (*text)();
};

const InformationOption kInformationOptions[] = {
    {"--help", &HelpText},
    {"--version", &VersionText},
    {"--printers", &PrintersText},
};

}  // namespace

std::optional<std::string> InformationText(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    for (const InformationOption& option : kInformationOptions) {
      if (arg == option.name) return option.text();
    }
  }
  return std::nullopt;
}

std::string HelpText() {
  return "Usage: envelope\n"
         "Prints one addressed envelope at a time on an HP LaserJet (PCL): type the five lines\n"
         "of an address, answer \"OK to Print Y/N\" with Y, and the printer gets the job.\n"
         "\n"
         "The printer, LPT1 in the environment:\n"
         "  unset                       /dev/lp0 if it exists, else /dev/usb/lp0\n"
         "  /dev/usb/lp0, /dev/ttyS0    a printer device file\n"
         "  socket://HOST[:PORT]        a network printer (AppSocket, port 9100)\n"
         "  file:PATH                   a capture file of the PCL job\n"
         "  cups:[QUEUE[/INSTANCE]]     a CUPS print queue (?format=pcl|pdf|auto, &media=NAME)\n"
         "  pdf:PATH[?media=NAME]       a PDF of every envelope of the run\n"
         "  ipp://HOST[:PORT]/PATH      a driverless printer itself, no queue (ipps:// with\n"
         "                              TLS; ?media=NAME; HOST may be its DNS-SD name)\n"
         "\n"
         "Files:\n"
         "  ENV.DAT   the settings, read from the current directory: the font mode\n"
         "            (PROPORTIONAL or another word for Courier), the empty lines before\n"
         "            the address, the left margin column\n"
         "\n"
         "Environment:\n"
         "  LPT1                          the printer (above)\n"
         "  CUPS_SERVER, LPDEST, PRINTER  for cups: printers, as lp reads them\n"
         "  TERM, COLORTERM               the terminal and its colours\n"
         "  ENVELOPE_PREVIEW              1, symbols, sixel or kitty: the job drawn on the\n"
         "                                screen while \"OK to Print Y/N\" is asked\n"
         "\n"
         "Redirected standard input: its bytes are the keys, in code page 437.\n"
         "Options: --help, --version, --printers (the LPT1 values that print here);\n"
         "every other argument is ignored.\n"
         "\n"
         "See envelope(1).\n";
}

std::string PrintersText() { return platform::PrintersHere(); }

std::string VersionText() { return std::string("envelope ") + kVersion + "\n"; }

}  // namespace envelope
