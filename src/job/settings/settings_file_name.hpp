// Which directory entry is the settings file: the name "ENV.DAT" in any letter case.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace envelope {

inline constexpr const char* kSettingsFileName = "ENV.DAT";

// "ENV.DAT" itself if it is among `names`, else the first matching name in byte order, else
// nothing.
std::optional<std::string> ChooseSettingsFileName(const std::vector<std::string>& names);

}  // namespace envelope
