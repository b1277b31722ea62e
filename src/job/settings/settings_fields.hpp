// The two kinds of field in ENV.DAT, read one after the other from the same reader. Each
// consumes the separator that closes it; a character that begins the next field is pushed back.
#pragma once

#include <cstddef>

#include "job/settings/settings_reader.hpp"
#include "services/text.hpp"

namespace envelope {

// A text field holds this many of its first bytes; the rest is only counted. The program
// compares the text with words far shorter, so a longer one compares the same.
inline constexpr std::size_t kTextFieldKept = 32;

// A text field, quoted or unquoted; may be empty, any length: its first kTextFieldKept bytes,
// and in `length` the length of the whole text. Reads in memory of its own size whatever the
// field's length. Throws Failure when the data ends (after any blanks) where the field should
// begin.
Text ReadTextField(SettingsReader& reader, std::size_t& length);
Text ReadTextField(SettingsReader& reader);

// A number field converted to single precision. Throws Failure when the data ends where the
// field should begin, or when its text does not convert (see number_conversion.hpp).
float ReadNumberField(SettingsReader& reader);

}  // namespace envelope
