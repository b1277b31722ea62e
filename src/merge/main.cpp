// envelope-merge: prints one envelope per address of address-book exports (CSV, vCard) and
// paragraph files, with the settings, print job and printers of envelope.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "job/settings/settings_file.hpp"
#include "merge/run/batch_check.hpp"
#include "merge/run/batch_preview.hpp"
#include "merge/run/dry_run.hpp"
#include "merge/input/input_error.hpp"
#include "merge/command_line/merge_options.hpp"
#include "merge/command_line/messages.hpp"
#include "merge/run/output_check.hpp"
#include "merge/run/print_run.hpp"
#include "platform/pdf_file.hpp"
#include "platform/standard_descriptors.hpp"
#include "services/diagnostics.hpp"
#include "services/failure.hpp"
#include "platform/printer/printers_here.hpp"
#include "version.hpp"

namespace {

constexpr int kUsageStatus = 2;

int Run(const envelope::merge::Options& options) {
  using namespace envelope::merge;
  envelope::EnvelopeSettings settings;
  bool haveSettings = true;
  try {
    settings = envelope::LoadSettings();
  } catch (const envelope::Failure& f) {
    if (!options.dryRun) {
      envelope::Say(f.Detail());
      return EXIT_FAILURE;
    }
    haveSettings = false;  // a listing needs none; without them, what printed before is not known
  }
  try {
    EnvelopeBatch batch(options);
    const std::string output = !options.preview.empty() ? options.preview
                               : options.dryRun         ? std::string()
                                                        : OutputFileOfLpt1(std::getenv("LPT1"));
    if (const std::string refused = OutputThatIsAnInput(output, batch); !refused.empty()) {
      envelope::Say(refused);
      return EXIT_FAILURE;
    }
    const CheckResult check = CheckBatch(batch, options);
    const bool blocked = options.skipBad ? check.inputProblems > 0 : check.errors > 0;
    if (blocked) {
      envelope::Say(std::to_string(check.errors) + (check.errors == 1 ? " error" : " errors") + "; nothing printed");
      return EXIT_FAILURE;
    }
    int status = EXIT_SUCCESS;
    if (options.dryRun) status = ListBatch(batch, options, haveSettings ? &settings : nullptr);
    else if (!options.preview.empty()) status = PreviewBatch(batch, options, settings);
    else status = PrintBatch(batch, options, settings, check);
    ListSkipped(check);
    return check.errors > 0 ? EXIT_FAILURE : status;
  } catch (const InputError& e) {
    envelope::Say(e.what());
    return EXIT_FAILURE;
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace envelope::merge;
  envelope::NameProgram("envelope-merge");
  envelope::platform::KeepPageBuffersInTheHeap();  // --preview and pdf: draw page after page
  if (!envelope::platform::OpenClosedStandardDescriptors()) {
    envelope::Say(std::string("/dev/null: ") + std::strerror(errno));
    return EXIT_FAILURE;
  }
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const ParsedOptions parsed = ParseOptions(args);
  if (!parsed.options) {
    envelope::Say(parsed.error, std::string(UsageLine()) + "\nSee envelope-merge --help.\n");
    return kUsageStatus;
  }
  if (parsed.options->help) {
    std::fputs(HelpText().c_str(), stdout);
    return EXIT_SUCCESS;
  }
  if (parsed.options->version) {
    std::printf("envelope-merge %s\n", envelope::kVersion);
    return EXIT_SUCCESS;
  }
  if (parsed.options->printers) {
    std::fputs(envelope::platform::PrintersHere().c_str(), stdout);
    return EXIT_SUCCESS;
  }
  return Run(*parsed.options);
}
