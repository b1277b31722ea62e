// The value of a number field's text, as single precision.
//
//  - Leading blanks, tabs and LFs are skipped; inside a decimal number tabs and LFs are
//    skipped wherever they stand ("12<tab>40" is 1240).
//  - Decimal: optional sign, digits with at most one point, optional exponent (E or D in
//    either case, optional sign, digits; a letter without digits is exponent 0). The first
//    character that does not fit ends the number; the rest of the text is ignored.
//  - "&H" hexadecimal, "&O" or "&" octal, read as a 32-bit integer (a tab or LF ends it). A
//    value of at most 16 bits is a signed 16-bit number ("&HFFFF" is -1) unless the mark "&"
//    follows. Digits beyond 32 bits wrap.
//  - No digit gives 0; a zero never carries a sign.
//  - A mark may follow the number: "!" and "#" change nothing; "%" and "&" require a whole
//    number written without point or exponent within the 16-bit and 32-bit signed ranges,
//    else Failure.
//  - The result is the single nearest to the exact value (ties to even), rounded once. A
//    value that rounds beyond the largest single throws Failure; one that rounds below the
//    smallest denormal is 0.
#pragma once

#include <string_view>

namespace envelope {

float ConvertNumberField(std::string_view text);

// The characters of a number field one at a time, for a field of any length: Next() gives the
// next character (0-255), or -1 at the end of the field (and on every call after it).
class NumberSource {
 public:
  virtual int Next() = 0;

 protected:
  ~NumberSource() = default;
};

// The same conversion, reading only as far as the number goes: at most one character past its
// end is taken from `characters`. Memory stays the same whatever the field's length.
float ConvertNumberField(NumberSource& characters);

}  // namespace envelope
