#include "app/settings_file.hpp"

#include <cerrno>
#include <optional>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/settings_fields.hpp"
#include "app/settings_file_name.hpp"
#include "app/settings_reader.hpp"
#include "platform/unique_fd.hpp"
#include "services/failure.hpp"
#include "services/text.hpp"

namespace envelope {

namespace {

[[noreturn]] void Fail() { throw Failure(failure_kind::kSettingsFile); }

class DirectoryStream {
 public:
  explicit DirectoryStream(DIR* dir) : dir_(dir) {}
  ~DirectoryStream() {
    if (dir_ != nullptr) ::closedir(dir_);
  }
  DirectoryStream(const DirectoryStream&) = delete;
  DirectoryStream& operator=(const DirectoryStream&) = delete;
  DIR* get() const { return dir_; }

 private:
  DIR* dir_;
};

int OpenWithoutBlocking(int directoryFd, const char* name, int flags) {
  for (;;) {
    const int fd = ::openat(directoryFd, name, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

std::vector<std::string> EntryNames(int directoryFd) {
  const int listFd = OpenWithoutBlocking(directoryFd, ".", O_RDONLY | O_DIRECTORY);
  if (listFd < 0) Fail();
  DirectoryStream dir(::fdopendir(listFd));
  if (dir.get() == nullptr) {
    ::close(listFd);
    Fail();
  }
  std::vector<std::string> names;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) break;
    names.emplace_back(entry->d_name);
  }
  if (errno != 0) Fail();
  return names;
}

// The settings file in the directory, open for reading; a regular file only, so that a
// FIFO or a device named ENV.DAT neither blocks nor is read.
platform::UniqueFd OpenSettingsFile(int directoryFd) {
  const std::optional<std::string> name = ChooseSettingsFileName(EntryNames(directoryFd));
  if (!name) Fail();
  platform::UniqueFd fd(OpenWithoutBlocking(directoryFd, name->c_str(), O_RDONLY));
  if (!fd.IsOpen()) Fail();
  struct stat status {};
  if (::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode)) Fail();
  return fd;
}

EnvelopeSettings ReadSettings(SettingsReader& reader) {
  EnvelopeSettings settings;
  settings.fontMode = ReadTextField(reader, settings.fontModeLength);
  settings.blankLines = ReadNumberField(reader);
  settings.leftMargin = ReadNumberField(reader);
  settings.fontMode = UpperCase(settings.fontMode);
  return settings;
}

}  // namespace

EnvelopeSettings LoadSettings() { return LoadSettingsFrom("."); }

EnvelopeSettings LoadSettingsFrom(const std::string& directory) {
  const platform::UniqueFd dir(OpenWithoutBlocking(AT_FDCWD, directory.c_str(), O_RDONLY | O_DIRECTORY));
  if (!dir.IsOpen()) Fail();
  const platform::UniqueFd file = OpenSettingsFile(dir.Get());
  SettingsReader reader(file.Get());
  return ReadSettings(reader);
}

EnvelopeSettings ParseSettings(std::string_view fileBytes) {
  SettingsReader reader(fileBytes);
  return ReadSettings(reader);
}

}  // namespace envelope
