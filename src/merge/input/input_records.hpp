// The records of one input file, in the format --format names or else its content shows:
// vCard when it begins with BEGIN:VCARD; CSV when its first rows hold the same number of
// separators (at least one; a tab, semicolon or comma outside quotes), whatever its name, as
// in a spreadsheet's "Unicode Text" export named .txt; else by its name (.vcf, .csv, .tsv);
// paragraphs otherwise.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "merge/input/address_record.hpp"
#include "merge/input/input_decoder.hpp"
#include "merge/input/input_file.hpp"
#include "merge/input/input_format.hpp"
#include "merge/input/text_stream.hpp"
#include "merge/input/vcard_reader.hpp"

namespace envelope::merge {

// The format of a text beginning with `start`, for a file named `name`.
InputFormat DetectFormat(const std::string& name, std::string_view start);

class InputRecords {
 public:
  // Reads `file` from its start; InputError when its text cannot be read.
  // `format`: the one --format names, none to go by the content.
  InputRecords(InputFile& file, const std::string& encoding, AddressChoice choice, std::optional<InputFormat> format = {});
  ~InputRecords();

  RecordReader& Reader() { return *reader_; }
  InputFormat Format() const { return format_; }
  // The field names of every record; set once the reader exists.
  const std::vector<std::string>& FieldNames() const { return *names_; }
  RecordKind Kind() const;

 private:
  InputFormat format_;
  std::unique_ptr<InputDecoder> decoder_;
  std::unique_ptr<TextStream> text_;
  std::unique_ptr<RecordReader> reader_;
  const std::vector<std::string>* names_ = nullptr;
};

}  // namespace envelope::merge
