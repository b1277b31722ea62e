#include "job/settings/settings_file_name.hpp"

#include <algorithm>

#include "services/text.hpp"

namespace envelope {

std::optional<std::string> ChooseSettingsFileName(const std::vector<std::string>& names) {
  std::optional<std::string> chosen;
  for (const std::string& name : names) {
    if (UpperCase(name) != kSettingsFileName) continue;
    if (name == kSettingsFileName) return name;
    if (!chosen || name < *chosen) chosen = name;
  }
  return chosen;
}

}  // namespace envelope
