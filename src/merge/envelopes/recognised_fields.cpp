#include "merge/envelopes/recognised_fields.hpp"

#include <array>
#include <cctype>

namespace envelope::merge {
namespace {

std::string Folded(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

constexpr std::array kFullName = {"Name", "Full Name", "Display Name"};
constexpr std::array kFirst = {"First Name", "Given Name"};
constexpr std::array kMiddle = {"Middle Name", "Additional Name"};
constexpr std::array kLast = {"Last Name", "Family Name", "Surname"};
constexpr std::array kCompany = {"Company", "Organization", "Organisation", "Organization Name", "Organization 1 - Name"};
constexpr std::array kStreet = {"Street", "Street 1", "Street 2", "Street 3", "Address", "Address 1", "Address 2",
                                "Address Line 1", "Address Line 2"};
constexpr std::array kCity = {"City", "Locality"};
constexpr std::array kState = {"State", "Region", "Province"};
constexpr std::array kZip = {"ZIP", "ZIP Code", "ZipCode", "Postal Code", "Postcode"};
constexpr std::array kCountry = {"Country", "Country/Region"};

// Prefixes of the address groups, the plain names first.
constexpr std::array kPlain = {"", "Home ", "Business ", "Work ", "Other ", "Address 1 - ", "Address 2 - "};
constexpr std::array kHomeFirst = {"Home ", "", "Business ", "Work ", "Other ", "Address 1 - ", "Address 2 - "};
constexpr std::array kWorkFirst = {"Business ", "Work ", "", "Home ", "Other ", "Address 1 - ", "Address 2 - "};

template <typename Names>
int Find(const std::vector<std::string>& names, const std::string& prefix, const Names& candidates) {
  for (const char* candidate : candidates) {
    const std::string wanted = Folded(prefix + candidate);
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (Folded(names[i]) == wanted) return static_cast<int>(i);
    }
  }
  return -1;
}

template <typename Names>
void FindAll(const std::vector<std::string>& names, const std::string& prefix, const Names& candidates, std::vector<int>& out) {
  for (const char* candidate : candidates) {
    const std::string wanted = Folded(prefix + candidate);
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (Folded(names[i]) == wanted) out.push_back(static_cast<int>(i));
    }
  }
}

const std::string& ValueAt(const AddressRecord& record, int index) {
  static const std::string none;
  return index >= 0 && static_cast<std::size_t>(index) < record.values.size() ? record.values[index] : none;
}

template <typename Names>
std::string Listed(const Names& names) {
  std::string out;
  for (const char* name : names) out += (out.empty() ? "" : ", ") + std::string(name);
  return out;
}

}  // namespace

RecognisedFields::RecognisedFields(const std::vector<std::string>& names, AddressChoice choice) {
  FindAll(names, "", kFullName, fullName_);
  for (const int i : {Find(names, "", kFirst), Find(names, "", kMiddle), Find(names, "", kLast)}) {
    if (i >= 0) nameParts_.push_back(i);
  }
  FindAll(names, "", kCompany, company_);
  const auto& order = choice == AddressChoice::Home ? kHomeFirst : choice == AddressChoice::Work ? kWorkFirst : kPlain;
  for (const std::string prefix : order) {
    Group g;
    FindAll(names, prefix, kStreet, g.street);
    g.city = Find(names, prefix, kCity);
    g.state = Find(names, prefix, kState);
    g.zip = Find(names, prefix, kZip);
    g.country = Find(names, prefix, kCountry);
    if (!g.street.empty() || g.city >= 0 || g.zip >= 0) groups_.push_back(g);
  }
}

std::vector<std::string> RecognisedFields::Lines(const AddressRecord& record) const {
  std::vector<std::string> lines;
  std::string name;
  for (const int i : fullName_) {
    if (!ValueAt(record, i).empty()) {
      name = ValueAt(record, i);
      break;
    }
  }
  if (name.empty()) {  // put together from its parts
    for (const int i : nameParts_) {
      if (ValueAt(record, i).empty()) continue;
      name += (name.empty() ? "" : " ") + ValueAt(record, i);
    }
  }
  lines.push_back(name);
  for (const int i : company_) {
    if (ValueAt(record, i).empty()) continue;
    lines.push_back(ValueAt(record, i));
    break;
  }
  for (const Group& g : groups_) {
    bool present = !ValueAt(record, g.city).empty() || !ValueAt(record, g.zip).empty();
    for (const int i : g.street) present = present || !ValueAt(record, i).empty();
    if (!present) continue;
    for (const int i : g.street) lines.push_back(ValueAt(record, i));
    std::string place;
    for (const int i : {g.city, g.state, g.zip}) {
      if (ValueAt(record, i).empty()) continue;
      place += (place.empty() ? "" : " ") + ValueAt(record, i);
    }
    lines.push_back(place);
    lines.push_back(ValueAt(record, g.country));
    return lines;
  }
  return {};  // no address
}

std::vector<std::string> RecognisedFieldList() {
  return {
      "name: " + Listed(kFullName) + "; else " + Listed(kFirst) + " + " + Listed(kMiddle) + " + " + Listed(kLast),
      "company: " + Listed(kCompany),
      "street: " + Listed(kStreet),
      "city: " + Listed(kCity),
      "state: " + Listed(kState),
      "postal code: " + Listed(kZip),
      "country: " + Listed(kCountry),
      "address columns also with the prefixes Home, Business, Work, Other, \"Address 1 - \", \"Address 2 - \"",
  };
}

}  // namespace envelope::merge
