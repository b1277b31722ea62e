#include "preview/terminal_pages.hpp"

#include "picture/terminal_picture.hpp"
#include "preview/terminal_query.hpp"

namespace envelope::preview {

using namespace picture;

PictureProtocol ChooseProtocol(const Environment& environment) {
  if (const auto requested = environment("ENVELOPE_PREVIEW")) {
    if (const auto named = ProtocolFromName(*requested)) return *named;
  }
  if (const auto known = ProtocolFromEnvironment(environment)) return *known;
  return ProtocolFromAnswer(AskTerminal(ProtocolQuery(), AnswerComplete));
}

std::string TerminalPages(const std::vector<pcl::Page>& pages, PictureProtocol protocol, ColorDepth colors,
                          int columns, int cellWidth, int cellHeight, bool sextants) {
  std::string out;
  PictureArea area;
  area.sextants = sextants;
  area.columns = columns;
  area.cellWidth = cellWidth;
  area.cellHeight = cellHeight;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const TerminalPicture picture = DrawForTerminal(pages[i], protocol, colors, area);
    if (picture.rows.empty()) return {};
    for (const std::string& row : picture.rows) out += row + "\n";
    out += PageCaption(pages[i], i, pages.size()) + "\n";
  }
  return out + "\x1b[0m";
}

}  // namespace envelope::preview
