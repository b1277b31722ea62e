// envelope-preview's OUT "-" on a terminal: each page drawn to the terminal's width, one under
// the other, each followed by its caption line; attributes reset at the end.
#pragma once

#include <string>
#include <vector>

#include "pcl/page.hpp"
#include "picture/picture_protocol.hpp"

namespace envelope::preview {

using picture::ColorDepth;
using picture::Environment;
using picture::PictureProtocol;

// The protocol for the terminal on standard output: ENVELOPE_PREVIEW when it names one, then
// the environment, then the terminal's answers.
PictureProtocol ChooseProtocol(const Environment& environment);

// What to write to the terminal for these pages; empty when a page cannot be drawn.
std::string TerminalPages(const std::vector<pcl::Page>& pages, PictureProtocol protocol, ColorDepth colors,
                          int columns, int cellWidth, int cellHeight, bool sextants = false);

}  // namespace envelope::preview
