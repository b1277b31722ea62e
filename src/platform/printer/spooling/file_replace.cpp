#include "platform/printer/spooling/file_replace.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/unique_fd.hpp"

namespace envelope::platform {
namespace {

// The folder part of PATH, with its slash ("" for a name in the current folder).
std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A new file beside PATH, hidden, named after it and this process: ".NAME.PID-N.tmp". Created
// exclusively (never an existing file, never through a link), mode 0644 less the umask.
UniqueFd CreateBeside(const std::string& path, std::string& tempPath, int& error) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = FolderOf(path) + "." + NameOf(path) + "." + std::to_string(::getpid()) + "-" +
               std::to_string(counter++) + ".tmp";
    int fd;
    do {
      fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) return UniqueFd(fd);
    if (errno != EEXIST) break;
  }
  error = errno;
  return UniqueFd();
}

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace

int CheckReplaceable(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return EISDIR;
  if (NameOf(path).empty()) return EISDIR;
  std::string tempPath;
  int error = 0;
  UniqueFd fd = CreateBeside(path, tempPath, error);
  if (!fd.IsOpen()) return error;
  ::unlink(tempPath.c_str());
  return 0;
}

int ReplaceFile(const std::string& path, std::string_view bytes) {
  std::string tempPath;
  int error = 0;
  UniqueFd fd = CreateBeside(path, tempPath, error);
  if (!fd.IsOpen()) return error;
  error = WriteAll(fd.Get(), bytes);
  // The content reaches the disk before the name does, so a crash leaves the old file or the new.
  if (error == 0 && ::fsync(fd.Get()) != 0) error = errno;
  fd.Reset();
  if (error == 0 && ::rename(tempPath.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(tempPath.c_str());
  return error;
}

}  // namespace envelope::platform
