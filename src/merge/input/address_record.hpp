// One address as an input holds it: named fields (the columns of a CSV row, the parts of a
// vCard) or the lines of a paragraph, with where it starts. The readers fill it; the envelope
// lines are made from it by a template or by the recognised field names.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace envelope::merge {

enum class RecordKind { Columns, Card, Paragraph };

struct AddressRecord {
  RecordKind kind = RecordKind::Columns;
  std::size_t line = 0;                           // where the record starts, from 1
  const std::vector<std::string>* names = nullptr;  // one per value; shared by all records
  std::vector<std::string> values;                // UTF-8 unless the input was not
  std::string problem;                            // what the reader found wrong, empty if nothing
  bool hasAddress = true;                         // false: a card without an address
};

// An input's records one after another; false at the end.
class RecordReader {
 public:
  virtual ~RecordReader() = default;
  virtual bool Next(AddressRecord& record) = 0;
};

}  // namespace envelope::merge
