#include "platform/terminal/cursor_moves.hpp"

namespace envelope::platform {
namespace {

std::string Csi(int n, char final) {
  std::string s = "\x1b[";
  if (n != 1) s += std::to_string(n);
  s += final;
  return s;
}

std::string Repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

void KeepShorter(std::string& best, std::string candidate) {
  if (candidate.size() < best.size()) best = std::move(candidate);
}

// Moves within a row from a known column.
std::string Horizontal(int from, int to) {
  if (to == from) return {};
  std::string best = "\r";
  if (to > 1) best += Csi(to - 1, 'C');
  if (to > from) KeepShorter(best, Csi(to - from, 'C'));
  if (to < from) {
    KeepShorter(best, Csi(from - to, 'D'));
    KeepShorter(best, Repeat('\b', from - to));
  }
  return best;
}

std::string Vertical(int from, int to) {
  if (to == from) return {};
  if (to < from) return Csi(from - to, 'A');
  std::string best = Csi(to - from, 'B');
  KeepShorter(best, Repeat('\n', to - from));  // never scrolls: `to` is a row of the terminal
  return best;
}

}  // namespace

std::string CursorPosition(CursorSpot to) {
  if (to.row == 1 && to.column == 1) return "\x1b[H";
  std::string s = "\x1b[" + std::to_string(to.row);
  if (to.column != 1) s += ';' + std::to_string(to.column);
  return s + 'H';
}

std::string CursorMove(std::optional<CursorSpot> from, CursorSpot to,
                       std::optional<std::string_view> rewrite) {
  if (from && *from == to) return {};
  std::string best = CursorPosition(to);
  if (!from) return best;
  KeepShorter(best, Vertical(from->row, to.row) + Horizontal(from->column, to.column));
  if (rewrite && from->row == to.row && to.column > from->column) KeepShorter(best, std::string(*rewrite));
  return best;
}

}  // namespace envelope::platform
