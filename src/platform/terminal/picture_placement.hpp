// The bytes that put a picture over what the terminal shows: the area filled, the picture's
// pieces at their cells, the warnings below, and the cursor, its colours and character set left
// as they were found (the renderer's knowledge of the terminal stays true).
#pragma once

#include <string>
#include <string_view>

#include "platform/screen_picture.hpp"
#include "platform/terminal/render_caps.hpp"

namespace envelope::platform {

std::string PlacePicture(const ScreenPicture& picture, const PicturePlace& place, const RenderCaps& caps);

// What takes away the traces of a picture that text written over it does not (a kitty
// picture lies above the text); empty for the others.
std::string_view PictureErase(PictureKind kind);

}  // namespace envelope::platform
