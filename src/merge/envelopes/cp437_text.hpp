// UTF-8 text as code page 437, the printer's character set, through iconv: with
// transliteration (glibc's //TRANSLIT) a character the code page lacks becomes its nearest
// form ("Ł" becomes "L"), without it the conversion stops and names the character.
#pragma once

#include <iconv.h>
#include <locale.h>

#include <optional>
#include <string>

namespace envelope::merge {

class Cp437Converter {
 public:
  explicit Cp437Converter(bool transliterate);
  ~Cp437Converter();
  Cp437Converter(const Cp437Converter&) = delete;
  Cp437Converter& operator=(const Cp437Converter&) = delete;

  // The code page 437 bytes, or nothing with `problem` naming what could not be converted
  // ("no 'Ł' (U+0141) in code page 437", "a byte 0xE9 that is not UTF-8").
  std::optional<std::string> Convert(const std::string& utf8, std::string& problem);

 private:
  iconv_t converter_;
  // glibc transliterates by the tables of the locale in force: a UTF-8 one while converting.
  locale_t locale_ = static_cast<locale_t>(0);
};

}  // namespace envelope::merge
