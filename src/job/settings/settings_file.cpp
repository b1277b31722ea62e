#include "job/settings/settings_file.hpp"

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <optional>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "job/settings/settings_fields.hpp"
#include "job/settings/settings_file_name.hpp"
#include "job/settings/settings_reader.hpp"
#include "platform/unique_fd.hpp"
#include "services/failure.hpp"
#include "services/text.hpp"

namespace envelope {

namespace {

[[noreturn]] void Fail(const std::string& detail) { throw Failure(FailureKind::SettingsFile, detail); }

// The directory as the user knows it: the current one by its full name.
std::string DirectoryName(const std::string& directory) {
  if (directory != ".") return directory;
  std::string name(4096, '\0');
  if (::getcwd(name.data(), name.size()) == nullptr) return directory;
  name.resize(name.find('\0'));
  return name;
}

// `error` is errno of the failed call, taken before anything else can change it.
[[noreturn]] void FailOnDirectory(const std::string& directory, int error) {
  Fail(std::string(kSettingsFileName) + ": cannot read the directory " + DirectoryName(directory) + ": " +
       std::strerror(error));
}

[[noreturn]] void FailOnFile(const std::string& name, int error) { Fail(name + ": " + std::strerror(error)); }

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

std::vector<std::string> EntryNames(int directoryFd, const std::string& directory) {
  const int listFd = OpenWithoutBlocking(directoryFd, ".", O_RDONLY | O_DIRECTORY);
  if (listFd < 0) FailOnDirectory(directory, errno);
  DirectoryStream dir(::fdopendir(listFd));
  if (dir.get() == nullptr) {
    const int error = errno;
    ::close(listFd);
    FailOnDirectory(directory, error);
  }
  std::vector<std::string> names;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) break;
    names.emplace_back(entry->d_name);
  }
  if (errno != 0) FailOnDirectory(directory, errno);
  return names;
}

struct SettingsFile {
  std::string name;  // as it stands in the directory
  platform::UniqueFd fd;
};

// The settings file in the directory, open for reading; a regular file only, so that a
// FIFO or a device named ENV.DAT neither blocks nor is read.
SettingsFile OpenSettingsFile(int directoryFd, const std::string& directory) {
  const std::optional<std::string> name = ChooseSettingsFileName(EntryNames(directoryFd, directory));
  if (!name) Fail(std::string(kSettingsFileName) + ": not found in " + DirectoryName(directory));
  platform::UniqueFd fd(OpenWithoutBlocking(directoryFd, name->c_str(), O_RDONLY));
  if (!fd.IsOpen()) FailOnFile(*name, errno);
  struct stat status {};
  if (::fstat(fd.Get(), &status) != 0) FailOnFile(*name, errno);
  if (!S_ISREG(status.st_mode)) Fail(*name + ": not a regular file");
  return {*name, std::move(fd)};
}

// One field read; a failure in it says which field.
template <typename ReadOne>
auto ReadField(const std::string& fileName, int number, ReadOne readOne) -> decltype(readOne()) {
  try {
    return readOne();
  } catch (const Failure& failure) {
    Fail(fileName + ": field " + std::to_string(number) + ": " + failure.Detail());
  }
}

EnvelopeSettings ReadSettings(SettingsReader& reader, const std::string& fileName) {
  EnvelopeSettings settings;
  settings.fontMode = ReadField(fileName, 1, [&] { return ReadTextField(reader, settings.fontModeLength); });
  settings.blankLines = ReadField(fileName, 2, [&] { return ReadNumberField(reader); });
  settings.leftMargin = ReadField(fileName, 3, [&] { return ReadNumberField(reader); });
  settings.fontMode = UpperCase(settings.fontMode);
  return settings;
}

}  // namespace

EnvelopeSettings LoadSettings() { return LoadSettingsFrom("."); }

EnvelopeSettings LoadSettingsFrom(const std::string& directory) {
  const platform::UniqueFd dir(OpenWithoutBlocking(AT_FDCWD, directory.c_str(), O_RDONLY | O_DIRECTORY));
  if (!dir.IsOpen()) FailOnDirectory(directory, errno);
  const SettingsFile file = OpenSettingsFile(dir.Get(), directory);
  SettingsReader reader(file.fd.Get());
  return ReadSettings(reader, file.name);
}

EnvelopeSettings ParseSettings(std::string_view fileBytes) {
  SettingsReader reader(fileBytes);
  return ReadSettings(reader, kSettingsFileName);
}

}  // namespace envelope
