#include "platform/printer/cups/cups_languages.hpp"

#include <algorithm>
#include <cctype>
#include <string>

namespace envelope::platform {
namespace {

constexpr std::string_view kPclLanguages[] = {"PCL", "PCL5", "PCL5E", "PCL5C"};
constexpr std::string_view kPclModelWords[] = {"PCL5", "PCL5E", "PCL5C", "LASERJET"};
constexpr std::string_view kOtherPclWords[] = {"6", "XL", "M"};  // "PCL 6", "PCL XL", "PCL m"
constexpr std::string_view kCommandSetKeys[] = {"CMD", "COMMAND SET"};

std::string Upper(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  return upper;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

template <std::size_t N>
bool IsOneOf(std::string_view word, const std::string_view (&list)[N]) {
  return std::find(std::begin(list), std::end(list), word) != std::end(list);
}

// Calls `each` with every piece of `text` between separators, trimmed.
template <typename Each>
void Split(std::string_view text, std::string_view separators, Each each) {
  while (!text.empty()) {
    const auto end = text.find_first_of(separators);
    each(Trim(text.substr(0, end)));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

// "MFG:HP;MDL:LaserJet 4;CMD:PCL,PJL,POSTSCRIPT;": does a command set field list PCL?
bool DeviceIdListsPcl(const std::string& deviceId) {
  bool found = false;
  Split(deviceId, ";", [&](std::string_view field) {
    const auto colon = field.find(':');
    if (colon == std::string_view::npos || !IsOneOf(Trim(field.substr(0, colon)), kCommandSetKeys)) return;
    Split(field.substr(colon + 1), ",", [&](std::string_view language) { found = found || IsOneOf(language, kPclLanguages); });
  });
  return found;
}

// "HP LaserJet 4 Plus", "Generic PCL Laser Printer"; not "Generic PCL 6/PCL XL Printer".
bool ModelNamesPcl(const std::string& makeAndModel) {
  bool found = false;
  std::string_view previous;
  Split(makeAndModel + " .", " ,;/()-_", [&](std::string_view word) {
    if (word.empty()) return;
    if (IsOneOf(word, kPclModelWords) || (previous == "PCL" && !IsOneOf(word, kOtherPclWords))) found = true;
    previous = word;
  });
  return found;
}

}  // namespace

bool SpeaksPcl(std::string_view makeAndModel, std::string_view deviceId) {
  if (makeAndModel == kRawQueueModel) return true;
  return DeviceIdListsPcl(Upper(deviceId)) || ModelNamesPcl(Upper(makeAndModel));
}

}  // namespace envelope::platform
