// Plain text with one address per paragraph: up to five lines, paragraphs separated by blank
// lines (the form of examples/addresses.txt). Each line is one envelope line as it stands.
#pragma once

#include <string>
#include <vector>

#include "merge/input/address_record.hpp"
#include "merge/input/text_stream.hpp"

namespace envelope::merge {

// The field names of a paragraph's lines: "Line 1" to "Line 5".
const std::vector<std::string>& ParagraphFieldNames();

class ParagraphReader : public RecordReader {
 public:
  explicit ParagraphReader(TextStream& text) : text_(text) {}
  bool Next(AddressRecord& record) override;

 private:
  TextStream& text_;
};

}  // namespace envelope::merge
