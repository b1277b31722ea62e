#include "platform/terminal/terminal_glyphs.hpp"

#include <iconv.h>

#include <algorithm>
#include <string_view>

#include "codepage/screen_glyphs.hpp"

namespace envelope::platform {
namespace {

constexpr std::uint8_t kFullBlock = 219;

// The VT100 graphic character (the key of acsc) standing for each code, or 0.
constexpr std::string_view kBoxLines = "xuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl";  // codes 179-218
// Lookup is by code - 179, so a missing character would shift all later ones: 196 is index 17,
// 'q', the horizontal line.
static_assert(kBoxLines.size() == 218 - 179 + 1);

char AlternateKey(std::uint8_t code) {
  if (code >= 179 && code <= 218) return kBoxLines[code - 179];
  switch (code) {
    case 176: case 177: case 178: return 'a';  // shades: the checkerboard
    case kFullBlock: return '0';
    case 4: return '`';    // diamond
    case 7: case 249: case 250: return '~';  // bullet
    case 24: return '-';   // arrows
    case 25: return '.';
    case 26: return '+';
    case 27: return ',';
    case 156: return '}';  // pound sign
    case 227: return '{';  // pi
    case 241: return 'g';  // plus-minus
    case 242: return 'z';  // greater-or-equal
    case 243: return 'y';  // less-or-equal
    case 248: return 'f';  // degree
    default: return 0;
  }
}

// The nearest ASCII character of every code outside ASCII.
constexpr std::string_view kLowAscii = "oo++++oooo?\?!!*><|!PS_|^v><L-^v";                  // 1-31
constexpr std::string_view kUpperLetters = "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--?\?!<>";  // 128-175
constexpr std::string_view kUpperSigns = "aBGpSsutFOOd8fen=+><()/~o..vn2# ";                  // 224-255
static_assert(kLowAscii.size() == 31 && kUpperLetters.size() == 48 && kUpperSigns.size() == 32);

// Printable ASCII would end at the '#' default, so the constructor has to settle those codes
// before it calls this.
char NearestAscii(std::uint8_t code) {
  if (code >= 1 && code <= 31) return kLowAscii[code - 1];
  if (code == 127) return '^';
  if (code >= 128 && code <= 175) return kUpperLetters[code - 128];
  if (code >= 224) return kUpperSigns[code - 224];
  if (code >= 179 && code <= 218) {
    const char key = kBoxLines[code - 179];
    return key == 'x' ? '|' : key == 'q' ? '-' : '+';
  }
  switch (code) {
    case 176: return ':';
    case 177: return '%';
    default: return '#';  // blocks
  }
}

// The locale's own bytes for `cp`, when its codeset has the character as printable bytes.
// The C locale's codeset holds nothing beyond ASCII: no converter is needed to learn that.
bool IsAscii(const std::string& codeset) { return codeset == "ANSI_X3.4-1968" || codeset == "ASCII" || codeset == "US-ASCII"; }

class LocaleEncoder {
 public:
  explicit LocaleEncoder(const std::string& codeset)
      : cd_(codeset.empty() || IsAscii(codeset) ? reinterpret_cast<iconv_t>(-1) : iconv_open(codeset.c_str(), "UTF-8")) {}
  ~LocaleEncoder() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  LocaleEncoder(const LocaleEncoder&) = delete;
  LocaleEncoder& operator=(const LocaleEncoder&) = delete;

  std::string Encode(std::string_view utf8) const {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return {};
    // Back to the initial shift state, whatever an earlier failed conversion left behind.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string in(utf8);
    char buffer[16];
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) return {};
    std::string out(buffer, outPtr);
    if (out.size() > Glyph::kMaxBytes) return {};
    for (const char c : out) {
      const auto b = static_cast<unsigned char>(c);
      // Every byte is tested, not just the first: a Shift_JIS character with lead byte 0x84 is
      // refused, since a terminal may take that byte for a C1 control.
      if (b < 0x20 || b == 0x7F || (b >= 0x80 && b < 0xA0)) return {};  // a control byte there
    }
    return out;
  }

 private:
  iconv_t cd_;
};

// The terminal's character for the VT100 graphic character `key`, or 0 where acsc has none.
char AlternateOf(const RenderCaps& caps, char key) {
  if (key == 0 || caps.enterAcs.empty()) return 0;
  // acsc is a list of pairs, key then the terminal's own character; an odd one at the end is
  // ignored. The first match wins.
  for (std::size_t i = 0; i + 1 < caps.acsc.size(); i += 2) {
    if (caps.acsc[i] == key) return caps.acsc[i + 1];
  }
  return 0;
}

}  // namespace

void Glyph::Set(std::string_view bytes) {
  // The cut is by bytes and could split a character, which is why Encode refuses longer results
  // instead of relying on it.
  size = static_cast<std::uint8_t>(std::min(bytes.size(), kMaxBytes));
  std::copy_n(bytes.begin(), size, data.begin());
}

GlyphSet::GlyphSet(const RenderCaps& caps) {
  if (caps.utf8) {
    for (int code = 0; code < 256; ++code) glyphs_[code].Set(codepage::Cp437Utf8(static_cast<std::uint8_t>(code)));
    glyphs_[kFullBlock].solid = caps.paintFullBlocks;
    return;
  }
  const LocaleEncoder encoder(caps.codeset);
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    Glyph& glyph = glyphs_[code];
    const std::string_view utf8 = codepage::Cp437Utf8(c);
    if (utf8.size() == 1) {
      glyph.Set(utf8);  // ASCII (code 0 is a blank)
    } else if (std::string own = encoder.Encode(utf8); !own.empty()) {
      glyph.Set(own);
    } else if (const char alternate = AlternateOf(caps, AlternateKey(c)); alternate != 0) {
      glyph.Set(std::string_view(&alternate, 1));
      glyph.alternate = true;
      usesAlternate_ = true;
    } else if (c == kFullBlock) {
      glyph.Set("#");  // where it cannot be painted
      glyph.solid = true;
    } else {
      const char nearest = NearestAscii(c);
      glyph.Set(std::string_view(&nearest, 1));
    }
  }
  if (caps.paintFullBlocks) glyphs_[kFullBlock].solid = true;
}

}  // namespace envelope::platform
