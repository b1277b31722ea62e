// A fresh directory for one test, removed with everything in it at the end.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace envelope::test {

// The standard settings file: "PROPORTIONAL", 12 blank lines, left margin 40, CR LF line ends.
inline constexpr std::string_view kStandardSettings = "PROPORTIONAL\r\n12\r\n40\r\n";

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
  // Writes `bytes` to the file `name` in the directory and returns its path.
  std::filesystem::path Write(std::string_view name, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
};

// The whole content of a file; empty if it cannot be read.
std::string ReadFile(const std::filesystem::path& file);

}  // namespace envelope::test
