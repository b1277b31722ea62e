// The entry point of envelope-picture.so: the program's job drawn over an area of its screen,
// the pages side by side, and below them what may print wrong.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "drawing/printed_pages.hpp"
#include "pcl/layout_warnings.hpp"
#include "platform/job_picture.hpp"
#include "platform/job_picture_module_interface.h"
#include "preview/picture_protocol.hpp"
#include "preview/terminal_picture.hpp"

namespace {

using envelope::platform::JobPicture;
using envelope::platform::JobPictureRequest;
using namespace envelope::preview;

constexpr std::size_t kMostPagesShown = 2;

std::string MoveTo(int row, int column) { return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H"; }

// The terminal's cell in pixels, where it says; else a common 10 x 20.
void CellSize(PictureArea& area) {
  const int fd = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0 && size.ws_xpixel > 0 &&
      size.ws_ypixel > 0) {
    area.cellWidth = size.ws_xpixel / size.ws_col;
    area.cellHeight = size.ws_ypixel / size.ws_row;
  }
  ::close(fd);
}

PictureProtocol Protocol(const std::string& requested, const Environment& environment) {
  if (const auto named = ProtocolFromName(requested)) return *named;
  // In the program the terminal is not asked: its answer would be read as keys.
  return ProtocolFromEnvironment(environment).value_or(PictureProtocol::Symbols);
}

// The warnings as screen lines: without the program's name, cut to the area's width.
std::vector<std::string> WarningRows(const std::vector<envelope::pcl::Page>& pages, int columns) {
  envelope::pcl::LayoutWarningTally warnings;
  for (const envelope::pcl::Page& page : pages) warnings.Add(page);
  const std::string text = warnings.Lines("");
  std::vector<std::string> rows;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    std::string line = text.substr(start, end - start);
    if (line.size() > static_cast<std::size_t>(columns)) line.resize(static_cast<std::size_t>(columns));
    rows.push_back(line);
    start = end + 1;
  }
  return rows;
}

bool DrawPicture(const JobPictureRequest& request, JobPicture& picture) {
  const auto paper = request.media.empty() ? std::optional(envelope::pcl::Paper::Letter)
                                           : envelope::pcl::PaperFromName(request.media);
  if (!paper) return false;
  const std::vector<envelope::pcl::Page> pages = envelope::drawing::PrintedPages(request.job, *paper);
  const Environment environment = ProcessEnvironment();
  const PictureProtocol protocol = Protocol(request.protocol, environment);
  const ColorDepth colors = ColorDepthFromEnvironment(environment);

  const std::size_t shown = std::min(pages.size(), kMostPagesShown);
  PictureArea area;
  CellSize(area);
  area.rows = request.rows;
  area.columns = shown > 1 ? (request.columns - 1) / 2 : request.columns;

  std::vector<TerminalPicture> pictures;
  int width = 0;
  for (std::size_t i = 0; i < shown; ++i) {
    pictures.push_back(DrawForTerminal(pages[i], protocol, colors, area));
    if (pictures.back().rows.empty()) return false;
    width += pictures.back().columns + (i > 0 ? 1 : 0);
  }

  std::string draw = "\x1b" "7";  // the cursor and colours, given back at the end
  int column = request.left + std::max(0, (request.columns - width) / 2);
  for (const TerminalPicture& p : pictures) {
    const int top = request.top + std::max(0, (request.rows - p.height) / 2);
    for (std::size_t r = 0; r < p.rows.size(); ++r) draw += MoveTo(top + static_cast<int>(r), column) + p.rows[r];
    column += p.columns + 1;
  }
  const std::vector<std::string> warnings = WarningRows(pages, request.columns);
  for (std::size_t i = 0; i < warnings.size() && i < static_cast<std::size_t>(request.warningRows); ++i) {
    draw += MoveTo(request.warningRow + static_cast<int>(i), request.left) + "\x1b[0;30;47m" + warnings[i] + "\x1b[0m";
  }
  draw += "\x1b" "8";
  picture.draw = std::move(draw);
  picture.erase = protocol == PictureProtocol::Kitty ? "\x1b_Ga=d\x1b\\" : "";
  return true;
}

// The C edge: the request copied in, the texts handed out in a picture the module keeps until
// release, and no exception (out of memory, above all) past it.
int Draw(const envelope_picture_request* asked, envelope_picture* out) {
  try {
    JobPictureRequest request;
    request.job.assign(asked->job, asked->job_length);
    request.media = asked->media != nullptr ? asked->media : "";
    request.protocol = asked->protocol != nullptr ? asked->protocol : "";
    request.top = asked->top;
    request.left = asked->left;
    request.rows = asked->rows;
    request.columns = asked->columns;
    request.warningRow = asked->warning_row;
    request.warningRows = asked->warning_rows;
    auto picture = std::make_unique<JobPicture>();
    if (!DrawPicture(request, *picture)) return 0;
    *out = envelope_picture{picture->draw.data(), picture->draw.size(), picture->erase.data(), picture->erase.size(),
                            picture.get()};
    picture.release();
    return 1;
  } catch (...) {
    return 0;
  }
}

void Release(envelope_picture* picture) {
  delete static_cast<JobPicture*>(picture->owner);
  *picture = envelope_picture{};
}

constexpr envelope_picture_module kTable{ENVELOPE_PICTURE_VERSION, &Draw, &Release};

}  // namespace

extern "C" __attribute__((visibility("default"))) const envelope_picture_module* envelope_picture_table(void) {
  return &kTable;
}
