// envelope-merge: prints one envelope per address of address-book exports (CSV, vCard) and
// paragraph files, with the settings, print job and printers of envelope.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/settings/settings_file.hpp"
#include "merge/batch_check.hpp"
#include "merge/batch_preview.hpp"
#include "merge/dry_run.hpp"
#include "merge/input_error.hpp"
#include "merge/merge_options.hpp"
#include "merge/messages.hpp"
#include "merge/print_run.hpp"
#include "platform/standard_descriptors.hpp"
#include "services/failure.hpp"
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
      Say(f.Detail());
      return EXIT_FAILURE;
    }
    haveSettings = false;  // a listing needs none; without them, what printed before is not known
  }
  try {
    EnvelopeBatch batch(options);
    const CheckResult check = CheckBatch(batch, options, settings);
    if (check.errors > 0) {
      Say(std::to_string(check.errors) + (check.errors == 1 ? " error" : " errors") + "; nothing printed");
      return EXIT_FAILURE;
    }
    if (options.dryRun) return ListBatch(batch, options, haveSettings ? &settings : nullptr);
    if (!options.preview.empty()) return PreviewBatch(batch, options, settings);
    return PrintBatch(batch, options, settings, check);
  } catch (const InputError& e) {
    Say(e.what());
    return EXIT_FAILURE;
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace envelope::merge;
  if (!envelope::platform::OpenClosedStandardDescriptors()) {
    std::fprintf(stderr, "envelope-merge: /dev/null: %s\n", std::strerror(errno));
    return EXIT_FAILURE;
  }
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const ParsedOptions parsed = ParseOptions(args);
  if (!parsed.options) {
    std::fprintf(stderr, "envelope-merge: %s\n%s\nSee envelope-merge --help.\n", parsed.error.c_str(), UsageLine());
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
  return Run(*parsed.options);
}
