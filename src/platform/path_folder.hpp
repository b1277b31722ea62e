// The folder a path names its file in, as opendir and stat take it: "." for a bare name, "/"
// for a file at the root.
#pragma once

#include <string>

namespace envelope::platform {

inline std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace envelope::platform
