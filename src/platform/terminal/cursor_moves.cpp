#include "platform/terminal/cursor_moves.hpp"

#include <algorithm>

namespace envelope::platform {
namespace {

// Each candidate is measured first and only the shortest is written out: moves are made for
// nearly every change on the screen.

std::size_t Digits(int n) { return n < 10 ? 1 : n < 100 ? 2 : n < 1000 ? 3 : n < 10000 ? 4 : 5; }

void AppendNumber(std::string& out, int n) {
  char digits[12];
  int length = 0;
  do {
    digits[length++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (length > 0) out += digits[--length];
}

// CSI n final, the count left out where it is 1.
std::size_t CsiSize(int n) { return 3 + (n == 1 ? 0 : Digits(n)); }
void AppendCsi(std::string& out, int n, char final) {
  out += "\x1b[";
  if (n != 1) AppendNumber(out, n);
  out += final;
}

std::size_t PositionSize(CursorSpot to) {
  if (to.row == 1 && to.column == 1) return 3;
  return 3 + Digits(to.row) + (to.column == 1 ? 0 : 1 + Digits(to.column));
}

void AppendPosition(std::string& out, CursorSpot to) {
  out += "\x1b[";
  if (to.row != 1 || to.column != 1) {
    AppendNumber(out, to.row);
    if (to.column != 1) {
      out += ';';
      AppendNumber(out, to.column);
    }
  }
  out += 'H';
}

// Moves within a row from a known column: CR and forward, forward, back, or backspaces.
enum class Horizontal { None, ReturnForward, Forward, Back, Backspaces };
enum class Vertical { None, Up, Down, LineFeeds };

struct RelativeMove {
  Vertical vertical = Vertical::None;
  Horizontal horizontal = Horizontal::None;
  std::size_t size = 0;
};

RelativeMove Relative(CursorSpot from, CursorSpot to) {
  RelativeMove move;
  if (to.row < from.row) {
    move.vertical = Vertical::Up;
    move.size = CsiSize(from.row - to.row);
  } else if (to.row > from.row) {
    const int d = to.row - from.row;
    move.vertical = CsiSize(d) <= static_cast<std::size_t>(d) ? Vertical::Down : Vertical::LineFeeds;
    move.size = std::min(CsiSize(d), static_cast<std::size_t>(d));
  }
  if (to.column != from.column) {
    std::size_t best = 1 + (to.column > 1 ? CsiSize(to.column - 1) : 0);
    move.horizontal = Horizontal::ReturnForward;
    if (to.column > from.column && CsiSize(to.column - from.column) < best) {
      move.horizontal = Horizontal::Forward;
      best = CsiSize(to.column - from.column);
    }
    if (to.column < from.column) {
      const int d = from.column - to.column;
      if (CsiSize(d) < best) {
        move.horizontal = Horizontal::Back;
        best = CsiSize(d);
      }
      if (static_cast<std::size_t>(d) < best) {
        move.horizontal = Horizontal::Backspaces;
        best = static_cast<std::size_t>(d);
      }
    }
    move.size += best;
  }
  return move;
}

void AppendRelative(std::string& out, const RelativeMove& move, CursorSpot from, CursorSpot to) {
  switch (move.vertical) {
    case Vertical::None: break;
    case Vertical::Up: AppendCsi(out, from.row - to.row, 'A'); break;
    case Vertical::Down: AppendCsi(out, to.row - from.row, 'B'); break;
    case Vertical::LineFeeds: out.append(static_cast<std::size_t>(to.row - from.row), '\n'); break;  // never scrolls
  }
  switch (move.horizontal) {
    case Horizontal::None: break;
    case Horizontal::ReturnForward:
      out += '\r';
      if (to.column > 1) AppendCsi(out, to.column - 1, 'C');
      break;
    case Horizontal::Forward: AppendCsi(out, to.column - from.column, 'C'); break;
    case Horizontal::Back: AppendCsi(out, from.column - to.column, 'D'); break;
    case Horizontal::Backspaces: out.append(static_cast<std::size_t>(from.column - to.column), '\b'); break;
  }
}

}  // namespace

std::string CursorPosition(CursorSpot to) {
  std::string out;
  AppendPosition(out, to);
  return out;
}

void AppendCursorPosition(std::string& out, CursorSpot to) { AppendPosition(out, to); }

std::string CursorMove(std::optional<CursorSpot> from, CursorSpot to,
                       std::optional<std::string_view> rewrite) {
  std::string out;
  AppendCursorMove(out, from, to, rewrite);
  return out;
}

void AppendCursorMove(std::string& out, std::optional<CursorSpot> from, CursorSpot to,
                      std::optional<std::string_view> rewrite) {
  if (from && *from == to) return;
  const std::size_t absolute = PositionSize(to);
  if (!from) {
    AppendPosition(out, to);
    return;
  }
  const RelativeMove relative = Relative(*from, to);
  const bool useRewrite = rewrite && from->row == to.row && to.column > from->column &&
                          rewrite->size() < std::min(absolute, relative.size);
  if (useRewrite) {
    out += *rewrite;
  } else if (relative.size < absolute) {
    AppendRelative(out, relative, *from, to);
  } else {
    AppendPosition(out, to);
  }
}

}  // namespace envelope::platform
