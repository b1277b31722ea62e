#include "merge/run/warning_places.hpp"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string_view>

#include "job/settings/settings_file_name.hpp"
#include "merge/command_line/messages.hpp"

namespace envelope::merge {

int WarningPlaces::Add(const BatchItem& item) {
  places_.push_back(RecordPlace(*item.file, item.line, item.record, item.envelope->name));
  return static_cast<int>(places_.size());
}

std::string WarningPlaces::Named(const std::string& report) const {
  constexpr std::string_view kEnvelope = "envelope ";
  constexpr std::string_view kHint = "settings that fit ";
  std::string out;
  for (std::size_t start = 0; start < report.size();) {
    const std::size_t end = std::min(report.find('\n', start), report.size());
    std::string line = report.substr(start, end - start);
    start = end + 1;
    if (line.starts_with(kHint)) {
      const auto colon = line.rfind(": ");
      if (colon != std::string::npos && IsSettingsFileInUse(line.substr(colon + 2))) continue;
    } else if (line.starts_with(kEnvelope)) {
      std::size_t digits = kEnvelope.size();
      while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
      constexpr std::size_t kMostDigits = 9;
      const std::size_t count = digits - kEnvelope.size();
      const std::size_t k = count > 0 && count <= kMostDigits ? std::stoul(line.substr(kEnvelope.size(), count)) : 0;
      if (k >= 1 && k <= places_.size()) line = places_[k - 1] + line.substr(digits);
    }
    out += line + "\n";
  }
  return out;
}

bool IsSettingsFileInUse(const std::string& file) {
  struct stat hinted {};
  struct stat used {};
  if (::stat(file.c_str(), &hinted) == 0 && ::stat(kSettingsFileName, &used) == 0)
    return hinted.st_dev == used.st_dev && hinted.st_ino == used.st_ino;
  const std::unique_ptr<char, decltype(&::free)> here(::realpath(".", nullptr), &::free);
  const auto slash = file.rfind('/');
  if (here == nullptr || slash == std::string::npos) return false;
  const std::string folder = "/" + file.substr(0, slash);
  const std::string cwd = here.get();
  return cwd.size() >= folder.size() && cwd.compare(cwd.size() - folder.size(), folder.size(), folder) == 0;
}

}  // namespace envelope::merge
