#include "merge/input/vcard_reader.hpp"

#include <iconv.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <optional>

#include "merge/input/csv_reader.hpp"

namespace envelope::merge {
namespace {

constexpr int kEnd = TextStream::kEnd;

enum Field : std::size_t { kName, kCompany, kExtended, kStreet, kPoBox, kCity, kState, kZip, kCountry, kType, kFieldCount };

// The parts of an ADR value, in their order.
enum AdrPart : std::size_t { kPoBoxPart, kExtendedPart, kStreetPart, kLocality, kRegion, kPostalCode, kCountryPart, kAdrParts };

// The parts of N, in their order.
enum NamePart : std::size_t { kFamily, kGiven, kAdditional, kPrefixes, kSuffixes, kNameParts };

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && Lower(text.substr(0, prefix.size())) == Lower(prefix);
}

struct Property {
  std::string name;                // upper case, without its group
  std::vector<std::string> types;  // lower case
  bool preferred = false;
  bool quotedPrintable = false;
  std::string charset;
  std::string value;               // still escaped
};

Property ParseProperty(const std::string& line) {
  Property p;
  std::size_t colon = std::string::npos;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (!quoted && line[i] == ':') {
      colon = i;
      break;
    }
  }
  if (colon == std::string::npos) return p;
  p.value = line.substr(colon + 1);
  std::vector<std::string> parts;
  std::string part;
  for (const char c : line.substr(0, colon)) {
    if (c == ';') {
      parts.push_back(part);
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  parts.push_back(part);
  std::string name = parts[0];
  if (const auto dot = name.rfind('.'); dot != std::string::npos) name = name.substr(dot + 1);
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  p.name = name;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    const std::string& param = parts[i];
    const auto equals = param.find('=');
    const std::string key = Lower(equals == std::string::npos ? "type" : param.substr(0, equals));
    std::string value = equals == std::string::npos ? param : param.substr(equals + 1);
    if (!value.empty() && value.front() == '"' && value.back() == '"' && value.size() >= 2)
      value = value.substr(1, value.size() - 2);
    if (key == "encoding" || Lower(value) == "quoted-printable") {
      p.quotedPrintable = p.quotedPrintable || Lower(value) == "quoted-printable";
    } else if (key == "charset") {
      p.charset = value;
    } else if (key == "pref") {
      p.preferred = true;
    } else if (key == "type") {
      std::string type;
      for (const char c : value + ",") {
        if (c != ',') {
          type.push_back(c);
          continue;
        }
        if (Lower(type) == "pref") p.preferred = true;
        p.types.push_back(Lower(type));
        type.clear();
      }
    }
  }
  return p;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string QuotedPrintableDecoded(const std::string& value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '=' && i + 2 < value.size()) {
      const int high = HexValue(value[i + 1]);
      const int low = HexValue(value[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(value[i]);
  }
  return out;
}

// The value in UTF-8; a charset iconv does not know, or bytes not in it, leave it as it is
// (the conversion to code page 437 then names what it cannot read).
std::string FromCharset(const std::string& value, const std::string& charset) {
  if (charset.empty() || Lower(charset) == "utf-8") return value;
  const iconv_t converter = ::iconv_open("UTF-8", charset.c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) return value;
  std::string out(value.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(value.data());
  std::size_t inLeft = value.size();
  char* put = out.data();
  std::size_t outLeft = out.size();
  const std::size_t result = ::iconv(converter, &in, &inLeft, &put, &outLeft);
  ::iconv_close(converter);
  if (result == static_cast<std::size_t>(-1)) return value;
  out.resize(out.size() - outLeft);
  return out;
}

// Splits at unescaped ';' and undoes the escapes of each component.
std::vector<std::string> Components(const std::string& value) {
  std::vector<std::string> out(1);
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\\' && i + 1 < value.size()) {
      const char next = value[++i];
      out.back().push_back(next == 'n' || next == 'N' ? '\n' : next);
    } else if (c == ';') {
      out.emplace_back();
    } else {
      out.back().push_back(c);
    }
  }
  return out;
}

std::vector<std::string> DecodedComponents(const Property& p) {
  const std::string raw = p.quotedPrintable ? QuotedPrintableDecoded(p.value) : p.value;
  return Components(FromCharset(raw, p.charset));
}

std::string JoinNonEmpty(const std::vector<std::string>& parts, const char* separator) {
  std::string out;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!out.empty()) out += separator;
    out += part;
  }
  return out;
}

bool HasType(const Property& p, const char* type) {
  for (const std::string& t : p.types) {
    if (t == type) return true;
  }
  return false;
}

// One card as its properties come: what of it the record needs.
class Card {
 public:
  explicit Card(std::size_t start) : start_(start) {}
  std::size_t Start() const { return start_; }

  // Takes in one property; `cut`: its line was longer than the longest kept. Only the
  // properties read are held to that: a PHOTO, an X- property or any other may be of any length.
  void Take(const Property& p, bool cut, std::size_t line) {
    if (cut && IsRead(p.name) && problem_.empty())
      problem_ = "line " + std::to_string(line) + ": " + p.name + " longer than " + std::to_string(kLongestField) + " bytes";
    if (p.name == "FN") {
      fn_ = JoinNonEmpty(DecodedComponents(p), " ");
    } else if (p.name == "N") {
      name_ = DecodedComponents(p);
      name_.resize(kNameParts);
    } else if (p.name == "ORG") {
      company_ = JoinNonEmpty(DecodedComponents(p), ", ");
    } else if (p.name == "ADR") {
      addresses_.push_back(p);
    }
  }

  // The record of the card, with the address `choice` takes.
  AddressRecord Record(AddressChoice choice) const {
    AddressRecord record = Empty(start_);
    record.values[kName] = Name();
    record.values[kCompany] = company_;
    const Property* chosen = Chosen(choice);
    record.hasAddress = chosen != nullptr;
    if (chosen != nullptr) PutAddress(*chosen, record.values);
    record.problem = problem_;
    return record;
  }

  // A record of no fields, for a card starting at `start`.
  static AddressRecord Empty(std::size_t start) {
    AddressRecord record;
    record.kind = RecordKind::Card;
    record.line = start;
    record.names = &CardFieldNames();
    record.values.assign(kFieldCount, {});
    return record;
  }

 private:
  static bool IsRead(const std::string& name) { return name == "FN" || name == "N" || name == "ORG" || name == "ADR"; }

  // FN, else N put together; N's prefix and suffix are added to an FN that lacks them.
  std::string Name() const {
    const std::vector<std::string> n = name_.empty() ? std::vector<std::string>(kNameParts) : name_;
    if (fn_.empty()) return JoinNonEmpty({n[kPrefixes], n[kGiven], n[kAdditional], n[kFamily], n[kSuffixes]}, " ");
    std::string name = fn_;
    if (!n[kPrefixes].empty() && !name.starts_with(n[kPrefixes])) name = n[kPrefixes] + " " + name;
    if (!n[kSuffixes].empty() && !name.ends_with(n[kSuffixes])) name += " " + n[kSuffixes];
    return name;
  }

  // The first address of the type asked for; without --adr the preferred one, else the first.
  const Property* Chosen(AddressChoice choice) const {
    for (const Property& adr : addresses_) {
      const bool fits = choice == AddressChoice::Home    ? HasType(adr, "home")
                        : choice == AddressChoice::Work  ? HasType(adr, "work")
                        : choice == AddressChoice::Other ? !HasType(adr, "home") && !HasType(adr, "work")
                                                         : adr.preferred;
      if (fits) return &adr;
    }
    if (choice == AddressChoice::Preferred && !addresses_.empty()) return &addresses_.front();
    return nullptr;
  }

  static void PutAddress(const Property& adr, std::vector<std::string>& values) {
    std::vector<std::string> parts = DecodedComponents(adr);
    parts.resize(kAdrParts);
    values[kPoBox] = parts[kPoBoxPart];
    values[kExtended] = parts[kExtendedPart];
    values[kStreet] = parts[kStreetPart];
    values[kCity] = parts[kLocality];
    values[kState] = parts[kRegion];
    values[kZip] = parts[kPostalCode];
    values[kCountry] = parts[kCountryPart];
    values[kType] = HasType(adr, "work") ? "work" : HasType(adr, "home") ? "home" : "";
  }

  std::size_t start_;
  std::string fn_;
  std::vector<std::string> name_;  // N's parts, empty without N
  std::string company_;
  std::vector<Property> addresses_;
  std::string problem_;
};

bool IsBegin(const Property& p) { return p.name == "BEGIN" && Lower(p.value) == "vcard"; }
bool IsEnd(const Property& p) { return p.name == "END" && Lower(p.value) == "vcard"; }

}  // namespace

const std::vector<std::string>& CardFieldNames() {
  static const std::vector<std::string> names = {"Name", "Company", "Extended Address", "Street", "PO Box",
                                                 "City", "State", "ZIP", "Country", "Type"};
  return names;
}

bool LooksLikeVcard(std::string_view start) {
  const auto first = start.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && StartsWithNoCase(start.substr(first), "BEGIN:VCARD");
}

VcardReader::VcardReader(TextStream& text, AddressChoice choice) : text_(text), choice_(choice) {}

bool VcardReader::NextLine(std::string& line, std::size_t& number) {
  line.clear();
  // Skips empty lines between properties.
  while (text_.Peek() == '\r' || text_.Peek() == '\n') text_.Get();
  if (text_.Peek() == kEnd) return false;
  number = text_.Line();
  int quotedPrintable = -1;  // not yet known
  for (;;) {
    const int c = text_.Get();
    if (c == kEnd) break;
    if (c == '\r') continue;
    if (c != '\n') {
      if (line.size() < kLongestField) line.push_back(static_cast<char>(c));
      continue;
    }
    // A quoted-printable line ending in '=' goes on in the next one, as does a folded line.
    if (!line.empty() && line.back() == '=') {
      if (quotedPrintable < 0) quotedPrintable = Lower(line.substr(0, line.find(':'))).find("quoted-printable") != std::string::npos;
      if (quotedPrintable == 1) {
        line.pop_back();
        continue;
      }
    }
    const int next = text_.Peek();
    if (next == ' ' || next == '\t') {
      text_.Get();
      continue;
    }
    break;
  }
  return true;
}

bool VcardReader::Next(AddressRecord& record) {
  std::string line;
  std::size_t number = 0;
  std::optional<Card> card;
  while (NextLine(line, number)) {
    const Property p = ParseProperty(line);
    if (IsBegin(p)) {
      card.emplace(number);
    } else if (card && IsEnd(p)) {
      record = card->Record(choice_);
      return true;
    } else if (card) {
      card->Take(p, line.size() >= kLongestField, number);
    }
  }
  if (!card) return false;
  record = Card::Empty(card->Start());
  record.problem = "a card that never ends (no END:VCARD)";
  return true;
}

}  // namespace envelope::merge
