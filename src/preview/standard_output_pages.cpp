#include "preview/standard_output_pages.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/pdf_document.hpp"
#include "platform/write_all.hpp"
#include "picture/picture_protocol.hpp"
#include "preview/terminal_pages.hpp"
#include "preview/terminal_query.hpp"

namespace envelope::preview {

using namespace picture;
namespace {

constexpr const char* kName = "-";

// 0 or the errno.
int WriteAll(std::string_view bytes) {
  return platform::WriteAllToFd(STDOUT_FILENO, bytes.data(), bytes.size()) ? 0 : errno;
}

FileFailure Failure(int error) { return FileFailure{kName, std::strerror(error)}; }

// The pages drawn to the terminal's width. They are kept until the end: each caption says how
// many there are ("page 1 of 2"), and the page bound keeps them few.
class TerminalOutput : public PageFiles {
 public:
  std::optional<FileFailure> Add(const pcl::Page& page) override {
    pages_.push_back(page);
    return std::nullopt;
  }

  std::optional<FileFailure> Finish() override {
    if (pages_.empty()) return std::nullopt;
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
    const std::string text = TerminalPages(pages_, ChooseProtocol(environment), ColorDepthFromEnvironment(environment),
                                           columns, cellWidth, cellHeight, SextantsDrawn(environment));
    if (text.empty()) return Failure(ENOMEM);
    const int error = WriteAll(text);
    DiscardLateAnswers();
    if (error != 0) return Failure(error);
    return std::nullopt;
  }

 private:
  std::vector<pcl::Page> pages_;
};

// The PDF written to standard output as cairo makes it.
class PdfOutput : public PageFiles {
 public:
  PdfOutput() : document_([](std::string_view bytes) { return WriteAll(bytes); }) {}

  std::optional<FileFailure> Add(const pcl::Page& page) override {
    if (document_.AddPage(page)) return std::nullopt;
    return Failure(document_.Error());
  }

  std::optional<FileFailure> Finish() override {
    if (document_.Finish()) return std::nullopt;
    return Failure(document_.Error());
  }

 private:
  drawing::PdfDocument document_;
};

}  // namespace

std::unique_ptr<PageFiles> MakeStandardOutputPages() {
  if (::isatty(STDOUT_FILENO)) return std::make_unique<TerminalOutput>();
  return std::make_unique<PdfOutput>();
}

}  // namespace envelope::preview
