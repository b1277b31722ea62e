// The ncurses peer: a small curses program (ncurses_peer.c) drawing the cells of the program's
// first screen, as the measure of what a terminal program can do.
#pragma once

#include <filesystem>
#include <string>

#include "e2e.hpp"

namespace bench {

// Writes the cells shown on `screen` (glyphs, colours as 256-palette indexes, the cursor) as the
// peer's picture file.
void WritePeerPicture(const e2e::VtScreen& screen, const std::filesystem::path& file);

// The peer drawing `picture` on the terminal of `options` (256 colours).
e2e::PtyOptions PeerOnTerminal(e2e::PtyOptions options, const std::filesystem::path& picture);

}  // namespace bench
