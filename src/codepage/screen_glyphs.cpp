#include "codepage/screen_glyphs.hpp"

#include <array>
#include <string>

#include "codepage/cp437.hpp"

namespace envelope::codepage {
namespace {

struct Utf8Table {
  std::array<std::string, 256> glyph;
  Utf8Table() {
    for (int code = 0; code < 256; ++code) {
      glyph[code] = Utf8Of(Cp437ToUnicode(static_cast<std::uint8_t>(code)));
    }
  }
};

const Utf8Table& Table() {
  static const Utf8Table table;
  return table;
}

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t code) { return code == 0 ? U' ' : Cp437Glyph(code); }

std::string_view Cp437Utf8(std::uint8_t code) { return Table().glyph[code]; }

}  // namespace envelope::codepage
