// A print job drawn over an area of the screen as it will come out of the printer, with what
// may print wrong. The drawing (cairo, libchafa) lives in a module of its own,
// envelope-picture.so, loaded at the first picture: a run that never asks for one loads none of it.
#pragma once

#include <optional>
#include <string>

namespace envelope::platform {

struct JobPictureRequest {
  std::string job;       // the PCL bytes of one envelope
  std::string media;     // the paper's name (letter, a4, com10, ...); empty: Letter
  std::string protocol;  // "symbols", "sixel", "kitty", or anything else: as the environment says
  int top = 1;           // the area for the picture, in cells (1-based)
  int left = 1;
  int rows = 1;
  int columns = 1;
  int warningRow = 1;  // the warnings start here, one a row, at column `left`
  int warningRows = 0;
};

struct JobPicture {
  std::string draw;   // for Display::ShowOverlay
  std::string erase;  // for Display::RemoveOverlay
};

inline constexpr const char* kPictureModule = "envelope-picture.so";

// Looked for beside the program and in ../lib/envelope/ from it. Nothing when the module cannot
// be loaded or the job cannot be drawn, and `reason` then says which and why.
std::optional<JobPicture> DrawJobPicture(const JobPictureRequest& request, std::string& reason);

}  // namespace envelope::platform
