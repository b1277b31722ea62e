#include "merge/run/output_check.hpp"

#include <sys/stat.h>

#include "merge/command_line/messages.hpp"
#include "platform/printer/printer_target.hpp"

namespace envelope::merge {

std::string OutputFileOfLpt1(const char* lpt1) {
  using Kind = platform::PrinterTarget::Kind;
  const platform::PrinterTarget target = platform::ParsePrinterTarget(lpt1);
  switch (target.kind) {
    case Kind::Device:
    case Kind::File:
    case Kind::Pdf:
      return target.path;
    case Kind::DefaultDevice:
    case Kind::Socket:
    case Kind::Cups:
    case Kind::Ipp:
    case Kind::Invalid:
      break;
  }
  return {};
}

std::string OutputThatIsAnInput(const std::string& output, const EnvelopeBatch& batch) {
  struct stat st {};
  if (output.empty() || ::stat(output.c_str(), &st) != 0) return {};
  if (!batch.ReadsFile(st.st_dev, st.st_ino)) return {};
  return Printable(output) + ": is also an input of the run; nothing written";
}

}  // namespace envelope::merge
