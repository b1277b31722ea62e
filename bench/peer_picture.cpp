#include "peer_picture.hpp"

#include <fstream>

#include "platform/terminal/terminal_colors.hpp"

namespace bench {
namespace {

int ColourNumber(int pcColour, PeerColours colours) {
  if (pcColour < 0 || pcColour > 15) return 0;
  if (colours == PeerColours::Ansi8) return envelope::platform::AnsiColorOf(pcColour);
  return envelope::platform::Nearest256(envelope::platform::DisplayColors()[pcColour]);
}

}  // namespace

void WritePeerPicture(const envelope::test::VtScreen& screen, const std::filesystem::path& file, PeerColours colours) {
  std::ofstream out(file, std::ios::binary);
  out << screen.Rows() << ' ' << screen.Cols() << ' ' << screen.CursorRow() << ' ' << screen.CursorCol() << '\n';
  for (int row = 1; row <= screen.Rows(); ++row) {
    for (int col = 1; col <= screen.Cols(); ++col) {
      const envelope::test::Cell cell = screen.CellAt(row, col);
      out << ColourNumber(cell.colours.fg, colours) << ' ' << ColourNumber(cell.colours.bg, colours) << ' '
          << (cell.reverse ? 1 : 0) << ' ' << cell.text << '\n';
    }
  }
}

envelope::test::PtyOptions PeerOnTerminal(envelope::test::PtyOptions options, const std::filesystem::path& picture) {
  options.argv = {NCURSES_PEER, picture.string()};
  options.environment["LANG"] = "C.UTF-8";  // ncursesw draws UTF-8 only in a UTF-8 locale
  return options;
}

}  // namespace bench
