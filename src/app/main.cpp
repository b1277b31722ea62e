// envelope: prints one addressed envelope at a time on an HP LaserJet.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "app/failure_report.hpp"
#include "app/program_flow.hpp"
#include "platform/console.hpp"
#include "platform/printer/printer_ports.hpp"
#include "platform/standard_descriptors.hpp"
#include "services/keyboard.hpp"
#include "services/line_printer.hpp"
#include "services/program_end.hpp"
#include "services/text_screen.hpp"

int main() {
  using namespace envelope;
  // Before anything else is opened: a closed standard descriptor must not become one of ours.
  if (!platform::OpenClosedStandardDescriptors()) {
    ReportFailure(Failure(failure_kind::kDeviceIoError, std::string("/dev/null: ") + std::strerror(errno)));
    return EXIT_FAILURE;
  }
  // The printer's report goes to standard error at every end, once the terminal is handed back:
  // registered first, it runs last.
  const LinePrinter* reporting = nullptr;
  AtProgramEnd([&reporting] {
    if (reporting == nullptr) return;
    if (const std::string report = reporting->EndOfRunReport(); !report.empty()) std::fputs(report.c_str(), stderr);
  });
  // Command-line arguments are ignored.
  auto console = platform::Console::Open();
  AtProgramEnd([&console] { console->Restore(); });

  TextScreen screen(console->GetDisplay(), console->RedirectedOutput());
  auto port = platform::MakePrinterPort(std::getenv("LPT1"));
  LinePrinter printer(*port);
  reporting = &printer;
  AtProgramEnd([&printer] { printer.PrinterClose(); });

  KeyboardOptions options;
  options.bothConsole = console->BothAreConsole();
  options.closeFiles = [&printer] { printer.PrinterClose(); };
  Keyboard keyboard(screen, console->Keys(), options);

  const std::unique_ptr<JobPreview> preview = JobPreview::FromEnvironment();
  Session session{screen, keyboard, printer, preview.get()};
  const std::optional<Failure> failure = RunProgramFlow(session);
  RunProgramEndActions();
  if (!failure) return EXIT_SUCCESS;
  ReportFailure(*failure);  // after the terminal is handed back
  return EXIT_FAILURE;
}
