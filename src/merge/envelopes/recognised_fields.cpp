#include "merge/envelopes/recognised_fields.hpp"

#include <array>
#include <cctype>
#include <initializer_list>

namespace envelope::merge {
namespace {

using Kind = RecognisedFields::Kind;
using Group = RecognisedFields::Group;

std::string Folded(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The name.
constexpr std::array kFullName = {"Name", "Full Name", "Display Name", "Anzeigename", "Nom à afficher",
                                  "Nombre mostrado"};
constexpr std::array kPrefix = {"Name Prefix", "Title", "Prefix", "Anrede", "Titre", "Tratamiento"};
constexpr std::array kFirst = {"First Name", "Given Name", "Vorname", "Prénom", "Nombre"};
constexpr std::array kMiddle = {"Middle Name", "Additional Name", "Weitere Vornamen", "Deuxième prénom", "Segundo nombre"};
constexpr std::array kLast = {"Last Name", "Family Name", "Surname", "Nachname", "Nom de famille", "Nom", "Apellidos"};
constexpr std::array kSuffix = {"Name Suffix", "Suffix", "Namenszusatz", "Suffixe", "Sufijo"};
constexpr std::array kCompany = {"Company", "Organization", "Organisation", "Organization Name", "Organization 1 - Name",
                                 "Firma", "Société", "Organización", "Compañía", "Empresa"};

// The parts of an address.
enum class Role { Street, Extended, PoBox, City, Region, Zip, Country, Type };

struct RoleNames {
  Role role;
  std::vector<const char*> names;
};

// English names, each after a group prefix.
const std::vector<RoleNames>& EnglishParts() {
  static const std::vector<RoleNames> parts = {
      {Role::Street, {"Street", "Street 1", "Street 2", "Street 3", "Address", "Address 1", "Address 2", "Address Line 1",
                      "Address Line 2"}},
      {Role::Extended, {"Extended Address"}},
      {Role::PoBox, {"PO Box", "Address PO Box", "P.O. Box", "Post Office Box"}},
      {Role::City, {"City", "Locality"}},
      {Role::Region, {"State", "Region", "Province"}},
      {Role::Zip, {"ZIP", "ZIP Code", "ZipCode", "Postal Code", "Postcode"}},
      {Role::Country, {"Country", "Country/Region"}},
      {Role::Type, {"Type"}},
  };
  return parts;
}

struct Prefix {
  const char* text;
  Kind kind;
};

// The English groups, the plain names first.
constexpr Prefix kPrefixes[] = {
    {"", Kind::Untyped},          {"Business ", Kind::Work},    {"Work ", Kind::Work},
    {"Home ", Kind::Home},        {"Other ", Kind::Other},      {"Address 1 - ", Kind::Untyped},
    {"Address 2 - ", Kind::Untyped}, {"Address 3 - ", Kind::Untyped},
};

struct Column {
  Role role;
  const char* name;
};

// A group of the localized exports, written out. `ordered`: each column is the first of its
// name after the group's first street column (the names repeat from group to group).
struct LocalGroup {
  const char* source;
  Kind kind;
  bool ordered;
  std::vector<Column> columns;
};

const std::vector<LocalGroup>& LocalGroups() {
  using R = Role;
  static const std::vector<LocalGroup> groups = {
      {"Outlook, German", Kind::Work, false,
       {{R::Street, "Straße geschäftlich"}, {R::Street, "Straße geschäftlich 2"}, {R::Street, "Straße geschäftlich 3"},
        {R::PoBox, "Postfach geschäftlich"}, {R::City, "Ort geschäftlich"}, {R::Region, "Region geschäftlich"},
        {R::Zip, "Postleitzahl geschäftlich"}, {R::Country, "Land/Region geschäftlich"}}},
      {"Outlook, German", Kind::Home, false,
       {{R::Street, "Straße privat"}, {R::Street, "Straße privat 2"}, {R::Street, "Straße privat 3"},
        {R::PoBox, "Postfach privat"}, {R::City, "Ort privat"}, {R::Region, "Bundesland/Kanton privat"},
        {R::Zip, "Postleitzahl privat"}, {R::Country, "Land/Region privat"}}},
      {"Outlook, German", Kind::Other, false,
       {{R::Street, "Weitere Straße"}, {R::Street, "Weitere Straße 2"}, {R::Street, "Weitere Straße 3"},
        {R::PoBox, "Weiteres Postfach"}, {R::City, "Weiterer Ort"}, {R::Region, "Weiteres/r Bundesland/Kanton"},
        {R::Zip, "Weitere Postleitzahl"}, {R::Country, "Weiteres/e Land/Region"}}},
      {"Outlook, French", Kind::Work, false,
       {{R::Street, "Rue (bureau)"}, {R::Street, "Rue (bureau) 2"}, {R::Street, "Rue (bureau) 3"},
        {R::City, "Ville (bureau)"}, {R::Region, "Dép/Région (bureau)"}, {R::Zip, "Code postal (bureau)"},
        {R::Country, "Pays/Région (bureau)"}, {R::Country, "Pays (bureau)"}}},
      {"Outlook, French", Kind::Home, false,
       {{R::Street, "Rue (domicile)"}, {R::Street, "Rue (domicile) 2"}, {R::Street, "Rue (domicile) 3"},
        {R::City, "Ville (domicile)"}, {R::Region, "Dép/Région (domicile)"}, {R::Zip, "Code postal (domicile)"},
        {R::Country, "Pays/Région (domicile)"}, {R::Country, "Pays (domicile)"}}},
      {"Outlook, French", Kind::Other, false,
       {{R::Street, "Rue (autre)"}, {R::Street, "Rue (autre) 2"}, {R::Street, "Rue (autre) 3"},
        {R::City, "Ville (autre)"}, {R::Region, "Dép/Région (autre)"}, {R::Zip, "Code postal (autre)"},
        {R::Country, "Pays/Région (autre)"}, {R::Country, "Pays (autre)"}}},
      {"Outlook, Spanish", Kind::Work, false,
       {{R::Street, "Calle del trabajo"}, {R::Street, "Calle del trabajo 2"}, {R::Street, "Calle del trabajo 3"},
        {R::PoBox, "Apartado postal de la dirección del trabajo"}, {R::PoBox, "Apartado postal del trabajo"},
        {R::City, "Ciudad de trabajo"}, {R::City, "Ciudad del trabajo"}, {R::Region, "Provincia o estado de trabajo"},
        {R::Region, "Estado/provincia del trabajo"}, {R::Zip, "Código postal del trabajo"},
        {R::Country, "País o región del trabajo"}, {R::Country, "País/región del trabajo"}}},
      {"Outlook, Spanish", Kind::Home, false,
       {{R::Street, "Calle del domicilio"}, {R::Street, "Calle del domicilio 2"}, {R::Street, "Calle del domicilio 3"},
        {R::PoBox, "Apartado postal de la dirección personal"}, {R::PoBox, "Apartado postal particular"},
        {R::City, "Ciudad del domicilio"}, {R::City, "Ciudad de residencia"}, {R::Region, "Estado/provincia del domicilio"},
        {R::Region, "Provincia o estado de residencia"}, {R::Zip, "Código postal particular"},
        {R::Zip, "Código postal de residencia"}, {R::Country, "País o región del domicilio"},
        {R::Country, "País/región del domicilio"}}},
      {"Outlook, Spanish", Kind::Other, false,
       {{R::Street, "Otra calle"}, {R::Street, "Otra calle 2"}, {R::Street, "Otra calle 3"}, {R::PoBox, "Otro apartado postal"},
        {R::City, "Otra ciudad"}, {R::Region, "Otra provincia o estado"}, {R::Zip, "Otro código postal"},
        {R::Country, "Otro país o región"}}},
      {"Thunderbird, German", Kind::Home, false,
       {{R::Street, "Privat: Adresse"}, {R::Street, "Privat: Adresse 2"}, {R::City, "Privat: Ort"},
        {R::Region, "Privat: Bundesland"}, {R::Zip, "Privat: PLZ"}, {R::Country, "Privat: Land"}}},
      {"Thunderbird, German", Kind::Work, false,
       {{R::Street, "Dienstlich: Adresse"}, {R::Street, "Dienstlich: Adresse 2"}, {R::City, "Dienstlich: Ort"},
        {R::Region, "Dienstlich: Bundesland"}, {R::Zip, "Dienstlich: PLZ"}, {R::Country, "Dienstlich: Land"}}},
      {"Thunderbird, Spanish", Kind::Home, false,
       {{R::Street, "Dirección personal"}, {R::Street, "Dirección personal 2"}, {R::City, "Ciudad donde vive"},
        {R::Region, "Provincia"}, {R::Zip, "Código postal"}, {R::Country, "País de residencia"}}},
      {"Thunderbird, Spanish", Kind::Work, false,
       {{R::Street, "Dirección de trabajo"}, {R::Street, "Dirección de trabajo 2"}, {R::City, "Ciudad (Trabajo)"},
        {R::Region, "Provincia (Trabajo)"}, {R::Zip, "Código postal (Trabajo)"}, {R::Country, "País (Trabajo)"}}},
      {"Thunderbird, French", Kind::Home, true,
       {{R::Street, "Adresse privée"}, {R::Street, "Adresse privée 2"}, {R::City, "Ville"}, {R::Region, "Pays/État"},
        {R::Zip, "Code postal"}, {R::Country, "Pays/Région (domicile)"}}},
      {"Thunderbird, French", Kind::Work, true,
       {{R::Street, "Adresse professionnelle"}, {R::Street, "Adresse professionnelle 2"}, {R::City, "Ville"},
        {R::Region, "Pays/État"}, {R::Zip, "Code postal"}, {R::Country, "Pays/Région (bureau)"}}},
  };
  return groups;
}

// The index of the first name equal to `wanted` at or after `from`; -1 when there is none.
int IndexOf(const std::vector<std::string>& names, const std::string& wanted, std::size_t from = 0) {
  const std::string folded = Folded(wanted);
  for (std::size_t i = from; i < names.size(); ++i) {
    if (Folded(names[i]) == folded) return static_cast<int>(i);
  }
  return -1;
}

template <typename Names>
int Find(const std::vector<std::string>& names, const Names& candidates) {
  for (const char* candidate : candidates) {
    if (const int i = IndexOf(names, candidate); i >= 0) return i;
  }
  return -1;
}

template <typename Names>
void FindAll(const std::vector<std::string>& names, const Names& candidates, std::vector<int>& out) {
  for (const char* candidate : candidates) {
    const std::string folded = Folded(candidate);
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (Folded(names[i]) == folded) out.push_back(static_cast<int>(i));
    }
  }
}

void Place(Group& g, Role role, int index) {
  if (index < 0) return;
  int* single[] = {nullptr, &g.extended, &g.poBox, &g.city, &g.region, &g.zip, &g.country, &g.type};
  if (role == Role::Street) {
    g.street.push_back(index);
  } else if (int* slot = single[static_cast<int>(role)]; *slot < 0) {
    *slot = index;
  }
}

bool HasColumns(const Group& g) { return !g.street.empty() || g.city >= 0 || g.zip >= 0 || g.poBox >= 0; }

const std::string& ValueAt(const AddressRecord& record, int index) {
  static const std::string none;
  return index >= 0 && static_cast<std::size_t>(index) < record.values.size() ? record.values[index] : none;
}

bool HasAddress(const AddressRecord& record, const Group& g) {
  for (const int i : {g.city, g.zip, g.poBox, g.extended}) {
    if (!ValueAt(record, i).empty()) return true;
  }
  for (const int i : g.street) {
    if (!ValueAt(record, i).empty()) return true;
  }
  return false;
}

// Where a kind stands when no --adr says which: lower first.
int Rank(Kind kind) {
  constexpr int kRanks[] = {0, 2, 1, 3};  // untyped, home, work, other
  return kRanks[static_cast<int>(kind)];
}

template <typename Names>
std::string Listed(const Names& names) {
  std::string out;
  for (const char* name : names) out += (out.empty() ? "" : ", ") + std::string(name);
  return out;
}

}  // namespace

RecognisedFields::RecognisedFields(const std::vector<std::string>& names, AddressChoice choice) : choice_(choice) {
  FindAll(names, kFullName, fullName_);
  prefix_ = Find(names, kPrefix);
  for (const int i : {Find(names, kFirst), Find(names, kMiddle), Find(names, kLast)}) {
    if (i >= 0) nameParts_.push_back(i);
  }
  suffix_ = Find(names, kSuffix);
  FindAll(names, kCompany, company_);
  for (const Prefix& prefix : kPrefixes) {
    Group g;
    g.kind = prefix.kind;
    for (const RoleNames& part : EnglishParts()) {
      for (const char* name : part.names) {
        if (part.role == Role::Street) {
          const std::string wanted = Folded(prefix.text + std::string(name));
          for (std::size_t i = 0; i < names.size(); ++i) {
            if (Folded(names[i]) == wanted) g.street.push_back(static_cast<int>(i));
          }
        } else {
          Place(g, part.role, IndexOf(names, prefix.text + std::string(name)));
        }
      }
    }
    if (HasColumns(g)) groups_.push_back(g);
  }
  for (const LocalGroup& local : LocalGroups()) {
    Group g;
    g.kind = local.kind;
    std::size_t from = 0;
    for (const Column& column : local.columns) {
      const int at = IndexOf(names, column.name, local.ordered ? from : 0);
      if (local.ordered && column.role == Role::Street && g.street.empty()) {
        if (at < 0) break;  // the group's first column is not there
        from = static_cast<std::size_t>(at) + 1;
      }
      Place(g, column.role, at);
    }
    if (HasColumns(g)) groups_.push_back(g);
  }
}

RecognisedFields::Kind RecognisedFields::KindIn(const AddressRecord& record, const Group& group, bool& preferred) const {
  preferred = false;
  std::string type = Folded(ValueAt(record, group.type));
  if (type.starts_with("* ")) {  // Google marks the primary one
    preferred = true;
    type.erase(0, 2);
  }
  if (type == "home") return Kind::Home;
  if (type == "work") return Kind::Work;
  if (type == "other") return Kind::Other;
  return group.kind;
}

std::optional<AddressParts> RecognisedFields::Parts(const AddressRecord& record) const {
  const Group* chosen = nullptr;
  Kind chosenKind = Kind::Untyped;
  int best = 0;
  for (const Group& g : groups_) {
    if (!HasAddress(record, g)) continue;
    bool preferred = false;
    const Kind kind = KindIn(record, g, preferred);
    const bool wanted = (choice_ == AddressChoice::Home && kind == Kind::Home) ||
                        (choice_ == AddressChoice::Work && kind == Kind::Work) ||
                        (choice_ == AddressChoice::Other && kind == Kind::Other);
    // Lower is better: the wanted kind, then Google's primary mark, then the kind's rank.
    const int score = (wanted ? 0 : 100) + (preferred ? 0 : 10) + Rank(kind);
    if (chosen == nullptr || score < best) {
      chosen = &g;
      chosenKind = kind;
      best = score;
    }
  }
  if (chosen == nullptr) return std::nullopt;
  AddressParts parts;
  for (const int i : fullName_) {
    if (!ValueAt(record, i).empty()) {
      parts.name = ValueAt(record, i);
      break;
    }
  }
  if (parts.name.empty()) {  // put together from its parts
    for (const int i : nameParts_) {
      if (ValueAt(record, i).empty()) continue;
      parts.name += (parts.name.empty() ? "" : " ") + ValueAt(record, i);
    }
  }
  const std::string& prefix = ValueAt(record, prefix_);
  const std::string& suffix = ValueAt(record, suffix_);
  if (!prefix.empty() && !parts.name.starts_with(prefix)) parts.name = prefix + " " + parts.name;
  if (!suffix.empty() && !parts.name.ends_with(suffix)) parts.name += " " + suffix;
  if (chosenKind == Kind::Untyped || chosenKind == Kind::Work) {
    for (const int i : company_) {
      if (ValueAt(record, i).empty()) continue;
      parts.company = ValueAt(record, i);
      break;
    }
  }
  for (const int i : chosen->street) parts.streets.push_back(ValueAt(record, i));
  parts.extended = ValueAt(record, chosen->extended);
  parts.poBox = ValueAt(record, chosen->poBox);
  parts.locality = ValueAt(record, chosen->city);
  parts.region = ValueAt(record, chosen->region);
  parts.postalCode = ValueAt(record, chosen->zip);
  parts.country = ValueAt(record, chosen->country);
  return parts;
}

std::vector<std::string> RecognisedFieldList() {
  std::vector<std::string> lines = {
      "name: " + Listed(kFullName) + "; else " + Listed(kPrefix) + " + " + Listed(kFirst) + " + " + Listed(kMiddle) +
          " + " + Listed(kLast) + " + " + Listed(kSuffix),
      "company: " + Listed(kCompany),
  };
  const char* kRoleNames[] = {"street", "extended address", "post-office box", "city", "region", "postal code", "country", "kind"};
  for (const RoleNames& part : EnglishParts()) lines.push_back(std::string(kRoleNames[static_cast<int>(part.role)]) + ": " + Listed(part.names));
  std::string prefixes;
  for (const Prefix& p : kPrefixes) {
    if (*p.text != '\0') prefixes += (prefixes.empty() ? "\"" : ", \"") + std::string(p.text) + "\"";
  }
  lines.push_back("address columns also with the prefixes " + prefixes);
  std::string source;
  for (const LocalGroup& local : LocalGroups()) {
    if (source == local.source) continue;
    source = local.source;
    lines.push_back(std::string("and the address columns of ") + local.source + " exports");
  }
  return lines;
}

}  // namespace envelope::merge
