// A picture over the text screen for a while (a print job as it will come out): pieces of text
// placed at cells, drawn by the display's terminal layer and taken away by drawing the screen
// again from its cells.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace envelope::platform {

// How the pieces are drawn: coloured text symbols, or a graphics protocol's sequences.
enum class PictureKind : std::uint8_t { Symbols, Kitty, Sixels, Iterm2 };

struct PicturePiece {
  std::string text;  // as it is written (the symbols' UTF-8 text and colours, a graphics sequence)
  int row = 0;       // the cell it starts at, 0-based within the picture
  int column = 0;
};

struct ScreenPicture {
  PictureKind kind = PictureKind::Symbols;
  int rows = 0;  // the cells it takes
  int columns = 0;
  std::vector<PicturePiece> pieces;
  std::vector<std::string> warnings;  // what may print wrong, one line each (ASCII)
};

// Where a picture goes: an area of the screen it fills (the picture in its middle, the rest of
// the area blank in `fillAttr`), and rows below for the warnings, written from column `left`.
struct PicturePlace {
  int top = 1;
  int left = 1;
  int rows = 1;
  int columns = 1;
  std::uint8_t fillAttr = 0x77;
  int warningRow = 1;
  int warningRows = 0;
  std::uint8_t warningAttr = 0x70;
};

// A cell in pixels, as the terminal tells it.
struct CellPixels {
  int width = 0;
  int height = 0;
};

}  // namespace envelope::platform
