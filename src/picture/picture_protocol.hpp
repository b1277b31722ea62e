// How a terminal can show a picture: which of the graphics protocols it speaks (else text
// symbols in colour) and how many colours it has. The environment decides where it can (TERM,
// the variables terminals and multiplexers set); otherwise the terminal's own answers to two
// queries do: the kitty graphics query and DA1 (attribute 4: sixels).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace envelope::picture {

enum class PictureProtocol { Kitty, Sixels, Iterm2, Symbols };
enum class ColorDepth { Direct, Indexed256, Indexed16, Console16 };  // Console16: 8 backgrounds

// A variable's value, nullopt when it is not set.
using Environment = std::function<std::optional<std::string>(const char* name)>;
Environment ProcessEnvironment();

// nullopt: the environment does not say, ask the terminal.
std::optional<PictureProtocol> ProtocolFromEnvironment(const Environment& environment);
ColorDepth ColorDepthFromEnvironment(const Environment& environment);

// Whether the terminal draws block sextants itself (kitty, foot, WezTerm, Ghostty) rather than
// from a font, where common monospace fonts have none (DejaVu Sans Mono shows empty boxes).
bool SextantsDrawn(const Environment& environment);

// The bytes to send: the kitty graphics query, then DA1. Every terminal answers DA1, so its
// answer ends the wait.
std::string_view ProtocolQuery();
// True once `answer` holds the answer to DA1 (which comes last).
bool AnswerComplete(std::string_view answer);
// From what the terminal answered (possibly nothing).
PictureProtocol ProtocolFromAnswer(std::string_view answer);

// "kitty", "sixels", "iterm2", "symbols".
const char* ProtocolName(PictureProtocol protocol);
// The forms ENVELOPE_PREVIEW may name: "symbols", "sixel", "kitty" (any letter case).
std::optional<PictureProtocol> ProtocolFromName(std::string_view name);

}  // namespace envelope::picture
