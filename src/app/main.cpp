// envelope: prints one addressed envelope at a time on an HP LaserJet.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "app/failure_report.hpp"
#include "app/program_flow.hpp"
#include "platform/console.hpp"
#include "platform/printer/printer_port_factory.hpp"
#include "platform/standard_descriptors.hpp"
#include "services/keyboard.hpp"
#include "services/line_printer.hpp"
#include "services/program_end.hpp"
#include "services/text_screen.hpp"

int main() {
  using namespace envelope;
  // Before anything else is opened: a closed standard descriptor must not become one of ours.
  if (!platform::OpenClosedStandardDescriptors()) {
    ReportFailure(Failure(FailureKind::DeviceIoError, std::string("/dev/null: ") + std::strerror(errno)));
    return EXIT_FAILURE;
  }
  // Command-line arguments are ignored.
  auto console = platform::Console::Open();
  AtProgramEnd([&console] { console->Restore(); });

  TextScreen screen(console->GetDisplay(), console->RedirectedOutput());
  // The printer named now and checked at start; nothing of it is opened before the first byte.
  const platform::PrinterPortChoice choice =
      platform::ChoosePrinterPort(std::getenv("LPT1"), {}, &LinePrinter::RepaintWhileWaiting());
  LinePrinter printer(*choice.port, choice.usable);
  AtProgramEnd([&printer] { printer.PrinterClose(); });

  KeyboardOptions options;
  options.bothConsole = console->BothAreConsole();
  options.closeFiles = [&printer] { printer.PrinterClose(); };
  Keyboard keyboard(screen, console->Keys(), options);

  Session session{screen, keyboard, printer};
  const std::optional<Failure> failure = RunProgramFlow(session);
  RunProgramEndActions();
  if (!failure) return EXIT_SUCCESS;
  ReportFailure(*failure);  // after the terminal is handed back
  return EXIT_FAILURE;
}
