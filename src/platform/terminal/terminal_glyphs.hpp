// How each code page 437 character is drawn on the terminal: its UTF-8 form in a UTF-8 locale;
// elsewhere the locale's own character where its codeset has one, the terminal's alternate
// character set (terminfo acsc) for the line and block glyphs, or the nearest ASCII character.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/terminal/render_caps.hpp"

namespace envelope::platform {

struct Glyph {
  static constexpr std::size_t kMaxBytes = 4;
  std::array<char, kMaxBytes> data{};
  std::uint8_t size = 0;
  bool alternate = false;  // written inside the alternate character set (smacs ... rmacs)
  bool solid = false;      // a full block, drawn where it can be as a blank painted in its colour

  // What is written: 1 to 4 bytes, never a control byte.
  std::string_view Bytes() const { return {data.data(), size}; }
  void Set(std::string_view bytes);  // at most kMaxBytes
};

class GlyphSet {
 public:
  explicit GlyphSet(const RenderCaps& caps);
  const Glyph& Of(std::uint8_t code) const { return glyphs_[code]; }
  // Whether any character is drawn in the alternate set.
  bool UsesAlternateSet() const { return usesAlternate_; }

 private:
  std::array<Glyph, 256> glyphs_;
  bool usesAlternate_ = false;
};

}  // namespace envelope::platform
