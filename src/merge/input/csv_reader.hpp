// Comma-separated values as RFC 4180 writes them: fields in double quotes may hold the
// separator, line ends and doubled quotes; lines end in CR LF or LF. The first row names the
// columns. The separator is the first of comma, semicolon and tab found in that row outside
// quotes (a comma when none is).
#pragma once

#include <string>
#include <vector>

#include "merge/input/address_record.hpp"
#include "merge/input/text_stream.hpp"

namespace envelope::merge {

// Longest field read; a longer one (a quote never closed, say) is a problem of its record.
inline constexpr std::size_t kLongestField = 1 << 20;

class CsvReader : public RecordReader {
 public:
  explicit CsvReader(TextStream& text);
  bool Next(AddressRecord& record) override;
  const std::vector<std::string>& Header() const { return header_; }
  // What is wrong with the header row (longer than kLongestField), empty if nothing: such a
  // file is refused as a whole, so that the rest of its header is never read as a record.
  const std::string& HeaderProblem() const { return headerProblem_; }

 private:
  TextStream& text_;
  char separator_ = ',';
  std::vector<std::string> header_;
  std::string headerProblem_;
};

}  // namespace envelope::merge
