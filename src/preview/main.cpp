// envelope-preview: renders a PCL job (a capture of LPT1=file:, or any PCL file) as a LaserJet
// would print it, to one PDF or to one PNG per page, or draws it in the terminal (OUT "-"),
// page by page: the memory it takes is that of one page, however long the job. Then it says on
// standard error what may print wrong (the first few of each kind, and how many more). Every failure is one line and status 1.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/face_metrics.hpp"
#include "pcl/page_pump.hpp"
#include "platform/pdf_file.hpp"
#include "preview/job_start.hpp"
#include "preview/page_files.hpp"
#include "preview/preview_options.hpp"
#include "preview/standard_output_pages.hpp"
#include "services/diagnostics.hpp"

namespace {

using envelope::preview::Options;

constexpr int kUsageStatus = 2;
constexpr int kFileStatus = 1;
constexpr std::size_t kReadSize = 1 << 14;

int Fail(const std::string& path, const std::string& reason) {
  envelope::Say(path + ": " + reason);
  return kFileStatus;
}

int Fail(const envelope::preview::FileFailure& failure) { return Fail(failure.path, failure.reason); }

struct JobFile {
  int fd = -1;
  bool owned = false;
  ~JobFile() {
    if (owned) ::close(fd);
  }
};

// Reads the job and hands on each page as soon as it is ejected: what is held at any time is
// the page being read.
int Run(const Options& options) {
  JobFile job;
  job.owned = options.job != "-";
  job.fd = job.owned ? ::open(options.job.c_str(), O_RDONLY | O_CLOEXEC) : STDIN_FILENO;
  if (job.fd < 0) return Fail(options.job, std::strerror(errno));
  struct stat jobStat {};
  if (::fstat(job.fd, &jobStat) != 0) return Fail(options.job, std::strerror(errno));
  if (S_ISDIR(jobStat.st_mode)) return Fail(options.job, std::strerror(EISDIR));

  std::optional<envelope::preview::FileFailure> failure;
  const auto files = options.kind == envelope::preview::OutputKind::Standard
                         ? envelope::preview::MakeStandardOutputPages()
                         : envelope::preview::MakePageFiles(options, jobStat, failure);
  if (!files) return Fail(*failure);

  const envelope::drawing::FaceMetrics metrics;
  int status = 0;
  envelope::pcl::PagePump pump(options.media, &metrics, [&](const envelope::pcl::Page& page) {
    if (pump.Pages() > options.maxPages) {
      status = Fail(options.job, "prints more than " + std::to_string(options.maxPages) + " pages (--max-pages N allows more)");
      return false;
    }
    if (auto failed = files->Add(page)) {
      status = Fail(*failed);
      return false;
    }
    return true;
  });
  std::vector<char> buffer(kReadSize);
  envelope::preview::JobStart start;
  for (;;) {
    const ssize_t n = ::read(job.fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(options.job, std::strerror(errno));
    if (n == 0) break;
    if (!start.Take(std::string_view(buffer.data(), static_cast<std::size_t>(n))))
      return Fail(options.job, "nothing but zero bytes in its first 1 MiB: not a print job");
    if (!pump.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return status;
  }
  if (!pump.Finish()) return status;
  if (pump.Pages() == 0) {
    envelope::Say(options.job + ": the job prints no page");
    return 0;
  }
  if (auto failed = files->Finish()) return Fail(*failed);
  // Printing goes on whatever these say: the status is the output's.
  envelope::SayLines(pump.Warnings().Lines(""));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  envelope::NameProgram("envelope-preview");
  envelope::platform::KeepPageBuffersInTheHeap();
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const auto parsed = envelope::preview::ParseOptions(args);
  if (!parsed.options) {
    envelope::Say(parsed.error, std::string(envelope::preview::UsageLine()) + "\n");
    return kUsageStatus;
  }
  if (parsed.options->help || parsed.options->version) {
    const std::string text = parsed.options->help ? envelope::preview::HelpText() : envelope::preview::VersionText();
    if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) return Fail("standard output", std::strerror(errno));
    return 0;
  }
  try {
    return Run(*parsed.options);
  } catch (const std::bad_alloc&) {
    // Whatever ran out, it was reading this job.
    return Fail(parsed.options->job, std::strerror(ENOMEM));
  }
}
