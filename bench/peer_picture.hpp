// The ncurses peer: a small curses program (ncurses_peer.c) drawing the cells of the program's
// first screen, as the measure of what a terminal program can do.
#pragma once

#include <filesystem>
#include <string>

#include "e2e.hpp"

namespace bench {

// How the peer names colours: indexes of the 256-colour palette, or the eight ANSI colours.
enum class PeerColours { Palette256, Ansi8 };

// Writes the cells shown on `screen` (glyphs, colours, the cursor) as the peer's picture file.
void WritePeerPicture(const envelope::test::VtScreen& screen, const std::filesystem::path& file,
                      PeerColours colours = PeerColours::Palette256);

// The peer drawing `picture` on the terminal of `options`.
envelope::test::PtyOptions PeerOnTerminal(envelope::test::PtyOptions options, const std::filesystem::path& picture);

}  // namespace bench
