// The lines of one postal address from its parts, in the order the postal convention of its
// country puts them: the name, the company, the extended address (flat, suite, building), the
// street lines, the post-office box, the place ("Springfield IL 62701" in North America, "80331
// München" in most of Europe) and the country. Nothing of the parts is left out unless a rule
// says so: the extended address joined to the street (--join-extended), the country left out of
// domestic mail (--home-country CODE), the street lines after the first joined to it
// (--join-streets).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace envelope::merge {

struct AddressParts {
  std::string name;
  std::string company;
  std::string extended;
  std::vector<std::string> streets;
  std::string poBox;
  std::string locality;
  std::string region;
  std::string postalCode;
  std::string country;
};

struct AddressRules {
  bool joinExtended = false;
  bool joinStreets = false;
  std::string homeCountry;  // an ISO 3166 code in capitals, empty for none
  bool operator==(const AddressRules&) const = default;
};

// The lines, split at the line ends the parts hold and trimmed, empty ones left out.
std::vector<std::string> PostalLines(const AddressParts& parts, const AddressRules& rules);

// The options that, added to `rules`, bring the address within `most` lines ("--join-extended",
// "--home-country DE", "--join-extended --join-streets"); empty when none do.
std::string RuleThatFits(const AddressParts& parts, const AddressRules& rules, std::size_t most);

// The ISO 3166 code of a country as exports write it ("Germany", "Deutschland", "DE", "USA");
// empty when it is not in the table.
std::string CountryCode(std::string_view country);

// Appends the lines of a text holding line ends (CR LF, LF or CR), each trimmed of blanks,
// empty ones left out.
void AppendSplit(const std::string& text, std::vector<std::string>& out);

}  // namespace envelope::merge
