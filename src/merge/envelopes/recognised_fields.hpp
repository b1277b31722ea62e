// The column names of address-book exports that envelope-merge knows without a --line: which
// columns give the name, the company, the street lines, city, state, postal code and country.
// A table of names, compared ignoring case; the address columns come in groups by their
// prefix ("Home Street", "Business City", "Address 1 - Street"), and each record takes the
// first group in which it has an address.
#pragma once

#include <string>
#include <vector>

#include "merge/input/address_record.hpp"
#include "merge/input/vcard_reader.hpp"

namespace envelope::merge {

class RecognisedFields {
 public:
  // `choice` puts the home or work group first.
  RecognisedFields(const std::vector<std::string>& names, AddressChoice choice);

  // The envelope lines of a record, before they are split at line ends and checked: the name,
  // the company, the street lines, "City State ZIP" (one blank between the parts present)
  // and the country, each left out when empty.
  std::vector<std::string> Lines(const AddressRecord& record) const;
  // Whether any address column is known at all.
  bool KnowsAddress() const { return !groups_.empty(); }

 private:
  struct Group {
    std::vector<int> street;
    int city = -1;
    int state = -1;
    int zip = -1;
    int country = -1;
  };
  std::vector<int> fullName_;   // the first of these that is not empty
  std::vector<int> nameParts_;  // else these, joined by blanks
  std::vector<int> company_;
  std::vector<Group> groups_;
};

// The recognised names, for the manual and --help: one line per field.
std::vector<std::string> RecognisedFieldList();

}  // namespace envelope::merge
