#include "peer_picture.hpp"

#include <fstream>

#include "platform/terminal/terminal_colors.hpp"

namespace bench {
namespace {

int PaletteIndex(int pcColour) {
  if (pcColour < 0 || pcColour > 15) return 0;
  return envelope::platform::Nearest256(envelope::platform::DisplayColors()[pcColour]);
}

}  // namespace

void WritePeerPicture(const e2e::VtScreen& screen, const std::filesystem::path& file) {
  std::ofstream out(file, std::ios::binary);
  out << screen.Rows() << ' ' << screen.Cols() << ' ' << screen.CursorRow() << ' ' << screen.CursorCol() << '\n';
  for (int row = 1; row <= screen.Rows(); ++row) {
    for (int col = 1; col <= screen.Cols(); ++col) {
      const e2e::Cell cell = screen.CellAt(row, col);
      out << PaletteIndex(cell.colours.fg) << ' ' << PaletteIndex(cell.colours.bg) << ' ' << cell.text << '\n';
    }
  }
}

e2e::PtyOptions PeerOnTerminal(e2e::PtyOptions options, const std::filesystem::path& picture) {
  options.argv = {NCURSES_PEER, picture.string()};
  options.environment["LANG"] = "C.UTF-8";  // ncursesw draws UTF-8 only in a UTF-8 locale
  return options;
}

}  // namespace bench
