#include "platform/terminal/picture_placement.hpp"

#include <algorithm>

#include "platform/terminal/cursor_moves.hpp"
#include "platform/terminal/terminal_colors.hpp"

namespace envelope::platform {
namespace {

constexpr std::string_view kSaveCursor = "\x1b" "7";     // DECSC: position, colours, character set
constexpr std::string_view kRestoreCursor = "\x1b" "8";  // DECRC
constexpr std::string_view kResetColours = "\x1b[0m";

// The blank that looks like the area's full block (a blank painted in its colour).
std::uint8_t FillAttr(const RenderCaps& caps, std::uint8_t blockAttr) {
  const std::uint8_t visible = VisibleAttr(caps.colors, blockAttr);
  return PaintedBlockAttr(caps.colors, visible).value_or(visible);
}

}  // namespace

std::string PlacePicture(const ScreenPicture& picture, const PicturePlace& place, const RenderCaps& caps) {
  std::string out(kSaveCursor);
  out += caps.exitAcs;  // the pieces are text of the normal set
  out += SgrChange(caps.colors, std::nullopt, FillAttr(caps, place.fillAttr));
  for (int row = 0; row < place.rows; ++row) {
    AppendCursorPosition(out, {place.top + row, place.left});
    out.append(static_cast<std::size_t>(place.columns), ' ');
  }
  const int top = place.top + std::max(0, (place.rows - picture.rows) / 2);
  const int left = place.left + std::max(0, (place.columns - picture.columns) / 2);
  for (const PicturePiece& piece : picture.pieces) {
    if (piece.row < 0 || piece.column < 0 || piece.row >= place.rows || piece.column >= place.columns) continue;
    AppendCursorPosition(out, {top + piece.row, left + piece.column});
    out += piece.text;
  }
  out += kResetColours;
  const auto shown = std::min<std::size_t>(picture.warnings.size(), static_cast<std::size_t>(std::max(0, place.warningRows)));
  for (std::size_t i = 0; i < shown; ++i) {
    AppendCursorPosition(out, {place.warningRow + static_cast<int>(i), place.left});
    out += SgrChange(caps.colors, std::nullopt, VisibleAttr(caps.colors, place.warningAttr));
    std::string line = picture.warnings[i];
    for (char& c : line) {
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
    }
    out += line.substr(0, static_cast<std::size_t>(std::max(0, place.columns)));
    out += kResetColours;
  }
  out += kRestoreCursor;
  return out;
}

std::string_view PictureErase(PictureKind kind) { return kind == PictureKind::Kitty ? "\x1b_Ga=d\x1b\\" : ""; }

}  // namespace envelope::platform
