#include "platform/file_replace.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <memory>

#include "platform/decimal_number.hpp"
#include "platform/write_all.hpp"

namespace envelope::platform {
namespace {

constexpr mode_t kNewFileMode = 0666;  // less the umask, as open() applies it
constexpr const char* kTempSuffix = ".tmp";

// The folder part of PATH, with its slash ("" for a name in the current folder).
std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FolderToOpen(const std::string& path) {
  const std::string folder = FolderOf(path);
  return folder.empty() ? std::string(".") : folder;
}

std::string NameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".NAME." : what every hidden name for PATH starts with; then "PID-N.tmp".
std::string TempPrefix(const std::string& path) {
  std::string prefix(1, '.');
  prefix += NameOf(path);
  prefix += '.';
  return prefix;
}

std::string NextTempPath(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  return FolderOf(path) + TempPrefix(path) + std::to_string(::getpid()) + "-" + std::to_string(counter++) +
         kTempSuffix;
}

int OpenRetrying(const char* path, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// A new file under a hidden name beside PATH, created exclusively (never an existing file,
// never through a link).
UniqueFd CreateBeside(const std::string& path, std::string& tempPath, int& error) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = NextTempPath(path);
    const int fd = OpenRetrying(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
    if (fd >= 0) return UniqueFd(fd);
    if (errno != EEXIST) break;
  }
  error = errno;
  tempPath.clear();
  return UniqueFd();
}

// The errors by which open() says the file system (or the kernel) makes no unnamed files.
bool NoUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// Gives the unnamed file FD a hidden name beside PATH.
int LinkBeside(int fd, const std::string& path, std::string& tempPath) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = NextTempPath(path);
    int result = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, tempPath.c_str(), AT_SYMLINK_FOLLOW);
    if (result != 0 && errno == ENOENT) result = ::linkat(fd, "", AT_FDCWD, tempPath.c_str(), AT_EMPTY_PATH);
    if (result == 0) return 0;
    if (errno != EEXIST) break;
  }
  const int error = errno;
  tempPath.clear();
  return error;
}

// "PID" of a hidden name "PID-N.tmp" after the prefix; 0 when the rest is not of that form.
pid_t PidOfTempRest(std::string_view rest) {
  const auto dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || rest.size() < dash + 1 + 1 + 4) return 0;
  if (rest.substr(rest.size() - 4) != kTempSuffix) return 0;
  const std::string_view pid = rest.substr(0, dash);
  const std::string_view count = rest.substr(dash + 1, rest.size() - dash - 1 - 4);
  if (!ParseDecimal<std::uint64_t>(count, 0, 9'999'999'999)) return 0;
  return ParseDecimal<pid_t>(pid, 1, 0x3fffffff).value_or(0);
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// Hidden files for PATH that a process left which no longer runs (killed while it wrote),
// ours only, and regular files only.
void RemoveStaleTemps(const std::string& path) {
  const std::unique_ptr<DIR, DirCloser> dir(::opendir(FolderToOpen(path).c_str()));
  if (!dir) return;
  const std::string prefix = TempPrefix(path);
  const int dirFd = ::dirfd(dir.get());
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) continue;
    const pid_t pid = PidOfTempRest(name.substr(prefix.size()));
    if (pid == 0 || pid == ::getpid()) continue;
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;  // alive, or someone else's
    struct stat st {};
    if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    ::unlinkat(dirFd, entry->d_name, 0);
  }
}

// In a sticky folder only the owner of an entry, the folder's owner or the superuser may
// rename over it.
int CheckRenameOver(const std::string& path) {
  struct stat target {};
  if (::lstat(path.c_str(), &target) != 0) return 0;  // nothing there to replace
  struct stat folder {};
  if (::stat(FolderToOpen(path).c_str(), &folder) != 0) return errno;
  const uid_t me = ::geteuid();
  if ((folder.st_mode & S_ISVTX) == 0 || me == 0 || target.st_uid == me || folder.st_uid == me) return 0;
  return EPERM;
}

}  // namespace

FileReplacement::~FileReplacement() { Abandon(); }

void FileReplacement::Abandon() {
  fd_.Reset();
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
  tempPath_.clear();
  unnamed_ = false;
}

int FileReplacement::Begin(const std::string& path) {
  Abandon();
  path_ = path;
  written_ = 0;
  int fd = OpenRetrying(FolderToOpen(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kNewFileMode);
  if (fd >= 0) {
    fd_ = UniqueFd(fd);
    unnamed_ = true;
  } else {
    if (!NoUnnamedFiles(errno)) return errno;
    int error = 0;
    fd_ = CreateBeside(path, tempPath_, error);
    if (!fd_.IsOpen()) return error;
  }
  // The file it replaces decides who may read the new one.
  struct stat old {};
  if (::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    mode_t mode = old.st_mode & 0777;
    // Not a member of that group: the new file has another group, which gets nothing.
    if (::fchown(fd_.Get(), static_cast<uid_t>(-1), old.st_gid) != 0) mode &= 0707;
    if (::fchmod(fd_.Get(), mode) != 0) return errno;
  }
  return 0;
}

int FileReplacement::Write(std::string_view bytes) {
  if (!fd_.IsOpen()) return EBADF;
  if (!WriteAllToFd(fd_.Get(), bytes.data(), bytes.size())) return errno;
  // The disk starts on these bytes now, while the rest is made: Commit then waits for the last
  // of them only. A file system without it writes them at Commit, as before.
  ::sync_file_range(fd_.Get(), static_cast<off64_t>(written_), static_cast<off64_t>(bytes.size()), SYNC_FILE_RANGE_WRITE);
  written_ += bytes.size();
  return 0;
}

int FileReplacement::Commit() {
  if (!fd_.IsOpen()) return EBADF;
  // The content reaches the disk before the name does, so a crash leaves the old file or the new.
  if (::fsync(fd_.Get()) != 0) return errno;
  if (unnamed_) {
    if (const int error = LinkBeside(fd_.Get(), path_, tempPath_); error != 0) return error;
    unnamed_ = false;
  }
  fd_.Reset();
  if (::rename(tempPath_.c_str(), path_.c_str()) != 0) return errno;
  tempPath_.clear();
  return 0;
}

int ReplaceFile(const std::string& path, std::string_view bytes) {
  FileReplacement replacement;
  if (const int error = replacement.Begin(path); error != 0) return error;
  if (const int error = replacement.Write(bytes); error != 0) return error;
  return replacement.Commit();
}

int CheckReplaceable(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return EISDIR;
  if (NameOf(path).empty()) return EISDIR;
  RemoveStaleTemps(path);
  if (const int error = CheckRenameOver(path); error != 0) return error;
  FileReplacement probe;
  return probe.Begin(path);
}

}  // namespace envelope::platform
