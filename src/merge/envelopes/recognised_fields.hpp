// The column names of address-book exports that envelope-merge knows without a --line: which
// columns give the name (whole, or prefix, first, middle, last and suffix), the company and
// the parts of each address (street lines, extended address, post-office box, city, region,
// postal code, country). Tables of names, compared ignoring case: the English names of
// Google, Outlook and Thunderbird with their group prefixes ("Home Street", "Business City",
// "Address 1 - Street"), and the German, French and Spanish exports of Outlook and
// Thunderbird, whose groups are named by a word after the part ("Ort geschäftlich") or
// before it ("Privat: Ort"), or only by where the columns stand (Thunderbird in French names
// the city of both addresses "Ville").
//
// Each group is a home, work, other or untyped address; Google's "Address N - Type" gives the
// kind per record. --adr home|work|other takes the first group of that kind with an address, else
// the first with one; without it the order is: untyped, work, home, other. The company goes
// with a work or untyped address, not with a home one.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "merge/input/address_record.hpp"
#include "merge/envelopes/postal_address.hpp"
#include "merge/input/vcard_reader.hpp"

namespace envelope::merge {

class RecognisedFields {
 public:
  RecognisedFields(const std::vector<std::string>& names, AddressChoice choice);

  // The parts of the record's chosen address; nothing when it has none.
  std::optional<AddressParts> Parts(const AddressRecord& record) const;
  // Whether any address column is known at all.
  bool KnowsAddress() const { return !groups_.empty(); }

  enum class Kind { Untyped, Home, Work, Other };
  struct Group {
    Kind kind = Kind::Untyped;
    int type = -1;  // the column holding the kind, per record
    std::vector<int> street;
    int extended = -1;
    int poBox = -1;
    int city = -1;
    int region = -1;
    int zip = -1;
    int country = -1;
  };

 private:
  Kind KindIn(const AddressRecord& record, const Group& group, bool& preferred) const;

  AddressChoice choice_;
  std::vector<int> fullName_;  // the first of these that is not empty
  int prefix_ = -1;
  std::vector<int> nameParts_;  // else these, joined by blanks
  int suffix_ = -1;
  std::vector<int> company_;
  std::vector<Group> groups_;
};

// The recognised names, for --help and the manual: one line per field.
std::vector<std::string> RecognisedFieldList();

}  // namespace envelope::merge
