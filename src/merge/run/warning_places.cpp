#include "merge/run/warning_places.hpp"

#include <stdlib.h>
#include <sys/stat.h>

#include <memory>

#include "job/settings/settings_file_name.hpp"
#include "merge/command_line/messages.hpp"

namespace envelope::merge {

int WarningPlaces::Add(const BatchItem& item) {
  places_.push_back(RecordPlace(*item.file, item.line, item.record, item.envelope->name));
  return static_cast<int>(places_.size());
}

pcl::LayoutWarningNames WarningPlaces::Names() const {
  pcl::LayoutWarningNames names;
  names.envelope = [this](int envelope) {
    const auto k = static_cast<std::size_t>(envelope);
    return k >= 1 && k <= places_.size() ? places_[k - 1] : "envelope " + std::to_string(envelope);
  };
  names.inUse = IsSettingsFileInUse;
  return names;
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
