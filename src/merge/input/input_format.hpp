// The formats an input may be read in.
#pragma once

namespace envelope::merge {

enum class InputFormat { Csv, Vcard, Paragraphs };

}  // namespace envelope::merge
