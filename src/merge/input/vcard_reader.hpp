// vCard 2.1, 3.0 and 4.0 address books: several cards in one file, folded lines, escaped
// "\," "\;" "\n", and 2.1's QUOTED-PRINTABLE values with their CHARSET. Each card gives one
// record of the fields Name (FN, else N put together; N's prefix and suffix either way),
// Company (ORG), and the parts of one ADR: Extended Address, Street, PO Box, City, State, ZIP,
// Country and Type (home, work or empty). Properties not read (PHOTO, X-...) may be of any
// length; a property read that is longer than kLongestField is a problem of its card.
#pragma once

#include <string>
#include <vector>

#include "merge/input/address_record.hpp"
#include "merge/input/text_stream.hpp"

namespace envelope::merge {

// Which of a card's addresses is printed.
enum class AddressChoice { Preferred, Home, Work, Other };

// The field names of a card's record, in the order of its values.
const std::vector<std::string>& CardFieldNames();

class VcardReader : public RecordReader {
 public:
  VcardReader(TextStream& text, AddressChoice choice);
  bool Next(AddressRecord& record) override;

 private:
  // The next logical line, unfolded; false at the end.
  bool NextLine(std::string& line, std::size_t& number);

  TextStream& text_;
  AddressChoice choice_;
};

// Whether a text begins like a vCard (after blanks): "BEGIN:VCARD" in any case.
bool LooksLikeVcard(std::string_view start);

}  // namespace envelope::merge
