#include "merge/envelopes/postal_address.hpp"

#include <array>
#include <cctype>

namespace envelope::merge {
namespace {

// Where the postal code stands on the line of the place.
enum class Place { CityRegionCode, CodeCityRegion };

struct Country {
  const char* code;
  Place place;
  std::array<const char*, 5> names;  // as exports write them, compared ignoring case
};

// The countries whose convention is known; an address of any other keeps the North American
// order, which is also what an address without a country gets.
constexpr Country kCountries[] = {
    {"US", Place::CityRegionCode, {"USA", "United States", "United States of America", "U.S.A.", "Vereinigte Staaten"}},
    {"CA", Place::CityRegionCode, {"Canada", "Kanada", "", "", ""}},
    {"AU", Place::CityRegionCode, {"Australia", "Australien", "Australie", "", ""}},
    {"GB", Place::CityRegionCode, {"United Kingdom", "UK", "Great Britain", "England", "Vereinigtes Königreich"}},
    {"IE", Place::CityRegionCode, {"Ireland", "Irland", "Irlande", "Irlanda", ""}},
    {"DE", Place::CodeCityRegion, {"Germany", "Deutschland", "Allemagne", "Alemania", ""}},
    {"AT", Place::CodeCityRegion, {"Austria", "Österreich", "Autriche", "", ""}},
    {"CH", Place::CodeCityRegion, {"Switzerland", "Schweiz", "Suisse", "Suiza", "Svizzera"}},
    {"FR", Place::CodeCityRegion, {"France", "Frankreich", "Francia", "", ""}},
    {"BE", Place::CodeCityRegion, {"Belgium", "Belgien", "Belgique", "Bélgica", "België"}},
    {"LU", Place::CodeCityRegion, {"Luxembourg", "Luxemburg", "Luxemburgo", "", ""}},
    {"NL", Place::CodeCityRegion, {"Netherlands", "Niederlande", "Pays-Bas", "Países Bajos", "Nederland"}},
    {"ES", Place::CodeCityRegion, {"Spain", "España", "Spanien", "Espagne", ""}},
    {"PT", Place::CodeCityRegion, {"Portugal", "", "", "", ""}},
    {"IT", Place::CodeCityRegion, {"Italy", "Italia", "Italien", "Italie", ""}},
    {"DK", Place::CodeCityRegion, {"Denmark", "Danmark", "Dänemark", "Danemark", "Dinamarca"}},
    {"SE", Place::CodeCityRegion, {"Sweden", "Sverige", "Schweden", "Suède", "Suecia"}},
    {"NO", Place::CodeCityRegion, {"Norway", "Norge", "Norwegen", "Norvège", "Noruega"}},
    {"FI", Place::CodeCityRegion, {"Finland", "Suomi", "Finnland", "Finlande", "Finlandia"}},
    {"PL", Place::CodeCityRegion, {"Poland", "Polska", "Polen", "Pologne", "Polonia"}},
    {"CZ", Place::CodeCityRegion, {"Czech Republic", "Czechia", "Česko", "Tschechien", "Chequia"}},
    {"SK", Place::CodeCityRegion, {"Slovakia", "Slovensko", "Slowakei", "Slovaquie", "Eslovaquia"}},
    {"HU", Place::CityRegionCode, {"Hungary", "Magyarország", "Ungarn", "Hongrie", "Hungría"}},
    {"GR", Place::CodeCityRegion, {"Greece", "Ελλάδα", "Griechenland", "Grèce", "Grecia"}},
    {"TR", Place::CodeCityRegion, {"Turkey", "Türkiye", "Türkei", "Turquie", "Turquía"}},
    {"MX", Place::CodeCityRegion, {"Mexico", "México", "Mexiko", "Mexique", ""}},
};

std::string Folded(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

const Country* CountryOf(std::string_view name) {
  const std::string folded = Folded(name);
  if (folded.empty()) return nullptr;
  for (const Country& c : kCountries) {
    if (folded == Folded(c.code)) return &c;
    for (const char* n : c.names) {
      if (*n != '\0' && folded == Folded(n)) return &c;
    }
  }
  return nullptr;
}

const Country* CountryOfCode(const std::string& code) {
  for (const Country& c : kCountries) {
    if (code == c.code) return &c;
  }
  return nullptr;
}

std::string Joined(std::initializer_list<const std::string*> parts, const char* separator) {
  std::string out;
  for (const std::string* part : parts) {
    if (part->empty()) continue;
    if (!out.empty()) out += separator;
    out += *part;
  }
  return out;
}

std::size_t CountLines(const AddressParts& parts, const AddressRules& rules) { return PostalLines(parts, rules).size(); }

}  // namespace

void AppendSplit(const std::string& text, std::vector<std::string>& out) {
  std::string line;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const bool end = i == text.size() || text[i] == '\n' || text[i] == '\r';
    if (!end) {
      line.push_back(text[i]);
      continue;
    }
    if (i < text.size() && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    const auto first = line.find_first_not_of(" \t");
    if (first != std::string::npos) out.push_back(line.substr(first, line.find_last_not_of(" \t") - first + 1));
    line.clear();
  }
}

std::string CountryCode(std::string_view country) {
  const Country* c = CountryOf(country);
  return c == nullptr ? std::string() : c->code;
}

std::vector<std::string> PostalLines(const AddressParts& parts, const AddressRules& rules) {
  std::vector<std::string> lines;
  AppendSplit(parts.name, lines);
  AppendSplit(parts.company, lines);
  std::vector<std::string> streets;
  for (const std::string& s : parts.streets) AppendSplit(s, streets);
  if (rules.joinStreets && streets.size() > 1) {
    std::string one;
    for (const std::string& s : streets) one += (one.empty() ? "" : ", ") + s;
    streets.assign(1, one);
  }
  std::vector<std::string> extended;
  AppendSplit(parts.extended, extended);
  if (rules.joinExtended && !extended.empty()) {
    std::string joined = streets.empty() ? std::string() : streets.front();
    for (const std::string& e : extended) joined += (joined.empty() ? "" : ", ") + e;
    if (streets.empty()) streets.push_back(joined);
    else streets.front() = joined;
    extended.clear();
  }
  lines.insert(lines.end(), extended.begin(), extended.end());
  lines.insert(lines.end(), streets.begin(), streets.end());
  AppendSplit(parts.poBox, lines);
  const Country* country = CountryOf(parts.country);
  const bool domestic = !rules.homeCountry.empty() &&
                        (parts.country.empty() || (country != nullptr && rules.homeCountry == country->code));
  if (country == nullptr && domestic) country = CountryOfCode(rules.homeCountry);
  const Place place = country == nullptr ? Place::CityRegionCode : country->place;
  AppendSplit(place == Place::CodeCityRegion ? Joined({&parts.postalCode, &parts.locality, &parts.region}, " ")
                                             : Joined({&parts.locality, &parts.region, &parts.postalCode}, " "),
              lines);
  if (!domestic) AppendSplit(parts.country, lines);
  return lines;
}

std::string RuleThatFits(const AddressParts& parts, const AddressRules& rules, std::size_t most) {
  struct Rule {
    const char* option;
    bool applies;
    void (*apply)(AddressRules&, const AddressParts&);
  };
  const std::string code = CountryCode(parts.country);
  const Rule kRules[] = {
      {"--join-extended", !rules.joinExtended && !parts.extended.empty(), [](AddressRules& r, const AddressParts&) { r.joinExtended = true; }},
      {"--home-country", rules.homeCountry.empty() && !code.empty(),
       [](AddressRules& r, const AddressParts& p) { r.homeCountry = CountryCode(p.country); }},
      {"--join-streets", !rules.joinStreets, [](AddressRules& r, const AddressParts&) { r.joinStreets = true; }},
  };
  // One rule alone first, then the first two, then all three.
  const std::vector<std::vector<std::size_t>> kTried = {{0}, {1}, {2}, {0, 1}, {0, 2}, {1, 2}, {0, 1, 2}};
  for (const auto& tried : kTried) {
    AddressRules with = rules;
    std::string options;
    bool usable = true;
    for (const std::size_t k : tried) {
      usable = usable && kRules[k].applies;
      kRules[k].apply(with, parts);
      options += (options.empty() ? "" : " ") + std::string(kRules[k].option) +
                 (k == 1 ? " " + with.homeCountry : std::string());
    }
    if (usable && with != rules && CountLines(parts, with) <= most) return options;
  }
  return {};
}

}  // namespace envelope::merge
