// Texts are byte strings of code page 437; nothing is ever translated.
#pragma once

#include <string>
#include <string_view>

namespace envelope {

using Text = std::string;

// Only the bytes 'a'..'z' become 'A'..'Z'; every other byte is copied unchanged.
Text UpperCase(std::string_view text);

}  // namespace envelope
