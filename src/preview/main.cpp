// envelope-preview: renders a PCL job (a capture of LPT1=file:, or any PCL file) as a LaserJet
// would print it, to one PDF or to one PNG per page, or draws it in the terminal; then says on
// standard error what may print wrong.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/face_metrics.hpp"
#include "drawing/page_render.hpp"
#include "pcl/interpreter.hpp"
#include "pcl/layout_warnings.hpp"
#include "preview/picture_protocol.hpp"
#include "preview/preview_options.hpp"
#include "preview/terminal_pages.hpp"

namespace {

using envelope::preview::Options;

constexpr int kUsageStatus = 2;
constexpr int kFileStatus = 1;

int FileError(const std::string& path, int error) {
  std::fprintf(stderr, "envelope-preview: %s: %s\n", path.c_str(), std::strerror(error));
  return kFileStatus;
}

// Every page the job prints; 0 or the errno of the read.
int ReadPages(const Options& options, const envelope::pcl::GlyphMetrics& metrics, std::vector<envelope::pcl::Page>& pages) {
  const bool standardInput = options.job == "-";
  const int fd = standardInput ? STDIN_FILENO : ::open(options.job.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  envelope::pcl::Interpreter interpreter(options.media, &metrics);
  std::vector<char> buffer(1 << 16);
  int error = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    interpreter.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    for (auto& page : interpreter.TakePages()) pages.push_back(std::move(page));
  }
  if (!standardInput) ::close(fd);
  for (auto& page : interpreter.Finish()) pages.push_back(std::move(page));
  return error;
}

// 0 or the errno.
int WriteAll(int fd, const std::string& bytes) {
  std::string_view rest = bytes;
  while (!rest.empty()) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// 0 or the errno.
int WriteFile(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  std::string_view rest = bytes;
  int error = 0;
  while (!rest.empty()) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      break;
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

// The pages in the terminal on standard output, sized to its width.
int DrawInTerminal(const std::vector<envelope::pcl::Page>& pages) {
  using namespace envelope::preview;
  winsize size{};
  int columns = 80, cellWidth = 10, cellHeight = 20;
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    columns = size.ws_col;
    if (size.ws_xpixel > 0 && size.ws_ypixel > 0 && size.ws_row > 0) {
      cellWidth = size.ws_xpixel / size.ws_col;
      cellHeight = size.ws_ypixel / size.ws_row;
    }
  }
  const Environment environment = ProcessEnvironment();
  const std::string text = TerminalPages(pages, ChooseProtocol(environment), ColorDepthFromEnvironment(environment),
                                         columns, cellWidth, cellHeight);
  if (text.empty()) return FileError("-", ENOMEM);
  if (const int error = WriteAll(STDOUT_FILENO, text); error != 0) return FileError("-", error);
  return 0;
}

int Write(const Options& options, const std::vector<envelope::pcl::Page>& pages) {
  if (options.kind == envelope::preview::OutputKind::Standard) {
    if (::isatty(STDOUT_FILENO)) return DrawInTerminal(pages);
    const std::string pdf = envelope::drawing::RenderPdf(pages);
    if (pdf.empty()) return FileError(options.out, ENOMEM);
    if (const int error = WriteAll(STDOUT_FILENO, pdf); error != 0) return FileError(options.out, error);
    return 0;
  }
  if (options.kind == envelope::preview::OutputKind::Pdf) {
    const std::string pdf = envelope::drawing::RenderPdf(pages);
    if (pdf.empty()) return FileError(options.out, ENOMEM);
    if (const int error = WriteFile(options.out, pdf); error != 0) return FileError(options.out, error);
    return 0;
  }
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const std::string path = envelope::preview::PngPagePath(options.out, i);
    const std::string png = envelope::drawing::RenderPng(pages[i], options.dpi);
    if (png.empty()) return FileError(path, ENOMEM);
    if (const int error = WriteFile(path, png); error != 0) return FileError(path, error);
  }
  return 0;
}

int Run(const Options& options) {
  const envelope::drawing::FaceMetrics metrics;
  std::vector<envelope::pcl::Page> pages;
  if (const int error = ReadPages(options, metrics, pages); error != 0) return FileError(options.job, error);
  if (pages.empty()) {
    std::fprintf(stderr, "envelope-preview: %s: the job prints no page\n", options.job.c_str());
    return 0;
  }
  const int status = Write(options, pages);
  // Printing goes on whatever these say: the status is the output's.
  const std::string warnings =
      envelope::pcl::LayoutWarningLines(envelope::pcl::FindLayoutWarnings(pages), "envelope-preview");
  std::fputs(warnings.c_str(), stderr);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const auto parsed = envelope::preview::ParseOptions(args);
  if (!parsed.options) {
    std::fprintf(stderr, "envelope-preview: %s\n%s\n", parsed.error.c_str(), envelope::preview::UsageLine());
    return kUsageStatus;
  }
  if (parsed.options->help) {
    std::printf("%s\n", envelope::preview::UsageLine());
    return 0;
  }
  return Run(*parsed.options);
}
