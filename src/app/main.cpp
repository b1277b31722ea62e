// envelope: prints one addressed envelope at a time on an HP LaserJet.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "app/program_flow.hpp"
#include "job/envelope_run.hpp"
#include "job/failure_report.hpp"
#include "platform/console.hpp"
#include "platform/standard_descriptors.hpp"
#include "services/diagnostics.hpp"
#include "services/keyboard.hpp"
#include "services/line_printer.hpp"
#include "services/program_end.hpp"
#include "services/text_screen.hpp"

int main(int argc, char** argv) {
  using namespace envelope;
  // Before anything else is opened: a closed standard descriptor must not become one of ours.
  if (!platform::OpenClosedStandardDescriptors()) {
    ReportFailure(Failure(FailureKind::DeviceIoError, std::string("/dev/null: ") + std::strerror(errno)));
    return EXIT_FAILURE;
  }
  // --help and --version answer on standard output; every other argument is ignored.
  if (const auto text = InformationText(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc))) {
    if (std::fputs(text->c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
      Say(std::string("standard output: ") + std::strerror(errno));
      return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
  }
  // Why a picture asked for was not shown, and what the printer has to say at the end (jobs
  // waiting on a paused queue, jobs the scheduler gave up on), follow every end, the Ctrl-C end
  // included: registered first, this runs last, once the terminal is restored, and before the
  // failure line. A job the scheduler gave up on is a failure.
  EnvelopeRun* endOfRun = nullptr;
  const JobPreview* shown = nullptr;
  AtProgramEnd([&endOfRun, &shown] {
    if (shown != nullptr && !shown->Reason().empty()) Say("ENVELOPE_PREVIEW: no picture: " + shown->Reason());
    if (endOfRun == nullptr) return;
    if (!endOfRun->LostJobs().empty()) MarkProgramEndFailed();
    endOfRun->SayEndOfRun();
  });
  auto console = platform::Console::Open();
  AtProgramEnd([&console] { console->Restore(); });

  TextScreen screen(console->GetDisplay(), console->RedirectedOutput());
  // The printer named now and checked at start; nothing of it is opened before the first byte.
  EnvelopeRun run(std::getenv("LPT1"), &LinePrinter::RepaintWhileWaiting());
  endOfRun = &run;
  AtProgramEnd([&run] { run.Close(); });

  KeyboardOptions options;
  options.bothConsole = console->BothAreConsole();
  options.closeFiles = [&run] { run.Close(); };
  options.beforeWait = [&run] { run.Idle(); };
  Keyboard keyboard(screen, console->Keys(), options);

  const std::unique_ptr<JobPreview> preview = JobPreview::FromEnvironment(run.Paper());
  shown = preview.get();
  Session session{screen, keyboard, run, preview.get()};
  const std::optional<Failure> failure = RunProgramFlow(session);
  RunProgramEndActions();
  if (!failure) return ProgramEndFailed() ? EXIT_FAILURE : EXIT_SUCCESS;
  ReportFailure(*failure);  // after the terminal is handed back
  return EXIT_FAILURE;
}
