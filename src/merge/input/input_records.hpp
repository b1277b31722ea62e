// The records of one input file, in the format its content (and, where that does not tell,
// its name) shows: vCard when it begins with BEGIN:VCARD or is named .vcf, CSV when named
// .csv or when its first lines all hold a separator, paragraphs otherwise.
#pragma once

#include <memory>
#include <string>

#include "merge/input/address_record.hpp"
#include "merge/input/input_decoder.hpp"
#include "merge/input/input_file.hpp"
#include "merge/input/text_stream.hpp"
#include "merge/input/vcard_reader.hpp"

namespace envelope::merge {

enum class InputFormat { Csv, Vcard, Paragraphs };

// The format of a text beginning with `start`, for a file named `name`.
InputFormat DetectFormat(const std::string& name, std::string_view start);

class InputRecords {
 public:
  // Reads `file` from its start; InputError when its text cannot be read.
  InputRecords(InputFile& file, const std::string& encoding, AddressChoice choice);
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
