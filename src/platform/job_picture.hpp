// A print job drawn as a picture for the screen, as it will come out of the printer, with what
// may print wrong. The drawing (cairo, libchafa) lives in a module of its own,
// envelope-picture.so, loaded at the first picture: a run that never asks for one loads none of
// it. The module hands back the picture's pieces and their size; the display places them.
#pragma once

#include <optional>
#include <string>

#include "platform/screen_picture.hpp"

namespace envelope::platform {

struct JobPictureRequest {
  std::string job;       // the PCL bytes of one envelope
  std::string media;     // the paper's name (letter, a4, com10, ...); empty: Letter
  std::string protocol;  // "symbols", "sixel", "kitty", or anything else: as the environment says
  int rows = 1;          // the picture fits in this many cells
  int columns = 1;
  CellPixels cell;  // 0 x 0 where the terminal does not tell
  bool asciiOnly = false;  // the terminal takes ASCII only (its locale is not UTF-8)
};

inline constexpr const char* kPictureModule = "envelope-picture.so";

// Looked for beside the program and in ../lib/envelope/ from it. Nothing when the module cannot
// be loaded or the job cannot be drawn, and `reason` then says which and why.
std::optional<ScreenPicture> DrawJobPicture(const JobPictureRequest& request, std::string& reason);

}  // namespace envelope::platform
