#include "merge/envelopes/cp437_text.hpp"

#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace envelope::merge {
namespace {

// The code point of the UTF-8 sequence at `at`, its length in `length`; -1 when it is not one.
long CodePointAt(const std::string& text, std::size_t at, std::size_t& length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
  if (length == 0 || at + length > text.size()) return -1;
  long cp = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (byte(at + i) & 0x3F);
  }
  return cp;
}

std::string Hex(long value, int digits) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%0*lX", digits, value);
  return buffer;
}

}  // namespace

Cp437Converter::Cp437Converter(bool transliterate)
    : converter_(::iconv_open(transliterate ? "CP437//TRANSLIT" : "CP437", "UTF-8")) {
  if (converter_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv cannot convert to CP437");
  if (transliterate) locale_ = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
}

Cp437Converter::~Cp437Converter() {
  ::iconv_close(converter_);
  if (locale_ != static_cast<locale_t>(0)) ::freelocale(locale_);
}

std::optional<std::string> Cp437Converter::Convert(const std::string& utf8, std::string& problem) {
  // The caller's locale back on every return.
  struct LocaleInForce {
    explicit LocaleInForce(locale_t use) : previous(use != static_cast<locale_t>(0) ? ::uselocale(use) : static_cast<locale_t>(0)) {}
    ~LocaleInForce() {
      if (previous != static_cast<locale_t>(0)) ::uselocale(previous);
    }
    locale_t previous;
  } inForce(locale_);
  ::iconv(converter_, nullptr, nullptr, nullptr, nullptr);
  std::string out(utf8.size() * 2 + 8, '\0');  // transliteration may lengthen ("½" is " 1/2")
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  char* put = out.data();
  std::size_t outLeft = out.size();
  while (inLeft > 0) {
    if (::iconv(converter_, &in, &inLeft, &put, &outLeft) != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      const std::size_t done = out.size() - outLeft;
      out.resize(out.size() * 2);
      put = out.data() + done;
      outLeft = out.size() - done;
      continue;
    }
    const std::size_t at = static_cast<std::size_t>(in - utf8.data());
    std::size_t length = 0;
    const long cp = CodePointAt(utf8, at, length);
    if (cp < 0) {
      problem = "a byte 0x" + Hex(static_cast<unsigned char>(utf8[at]), 2) + " that is not UTF-8";
    } else {
      problem = "no '" + utf8.substr(at, length) + "' (U+" + Hex(cp, 4) + ") in code page 437";
    }
    return std::nullopt;
  }
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace envelope::merge
