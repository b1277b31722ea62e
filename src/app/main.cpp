// envelope: prints one addressed envelope at a time on an HP LaserJet.
#include <cstdlib>

#include "app/program_flow.hpp"
#include "platform/console.hpp"
#include "platform/printer/printer_ports.hpp"
#include "services/keyboard.hpp"
#include "services/line_printer.hpp"
#include "services/program_end.hpp"
#include "services/text_screen.hpp"

int main() {
  using namespace envelope;
  // Command-line arguments are ignored.
  auto console = platform::Console::Open();
  AtProgramEnd([&console] { console->Restore(); });

  TextScreen screen(console->GetDisplay(), console->RedirectedOutput());
  auto port = platform::MakePrinterPort(std::getenv("LPT1"));
  LinePrinter printer(*port);
  AtProgramEnd([&printer] { printer.PrinterClose(); });

  KeyboardOptions options;
  options.bothConsole = console->BothAreConsole();
  options.closeFiles = [&printer] { printer.PrinterClose(); };
  Keyboard keyboard(screen, console->Keys(), options);

  Session session{screen, keyboard, printer};
  RunProgramFlow(session);
  RunProgramEndActions();
  return 0;
}
