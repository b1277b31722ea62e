// The main screen: the title screen with the envelope panel and its stamp, and the dotted
// entry field that every address entry starts from.
#pragma once

#include "services/text_screen.hpp"

namespace envelope {

// Clears the screen to blue and draws the title, credit line, hints, panel and stamp.
// Leaves the colours at 0 on 7.
void DrawTitleScreen(TextScreen& screen);

// Restores the five dotted field rows and the bar on row 18. Leaves the colours at 0 on 7.
void RepaintEntryField(TextScreen& screen);

}  // namespace envelope
