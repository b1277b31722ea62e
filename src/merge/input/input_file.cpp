#include "merge/input/input_file.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "merge/input/input_error.hpp"
#include "merge/input/input_start.hpp"
#include "platform/path_folder.hpp"
#include "platform/write_all.hpp"

namespace envelope::merge {
namespace {

constexpr std::size_t kCopyChunk = 1 << 16;

[[noreturn]] void Fail(const std::string& name, int error) {
  throw InputError(name + ": " + std::strerror(error));
}

std::string StandardInputName() { return "(standard input)"; }

std::string SizeText(std::uint64_t bytes) {
  if (bytes % (1 << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes % (1 << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

// A write past the file-size limit (ulimit -f) fails with EFBIG instead of ending the
// program, while the copy is made.
class FileSizeSignalIgnored {
 public:
  FileSizeSignalIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &previous_);
  }
  ~FileSizeSignalIgnored() { ::sigaction(SIGXFSZ, &previous_, nullptr); }
  FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
  FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

 private:
  struct sigaction previous_ {};
};

// An unnamed file in TMPDIR (else /tmp) holding every byte of `from` (a pipe, a terminal, a
// device), at most `limit` of them. `checkStart` is called once with the first bytes.
template <typename CheckStart>
platform::UniqueFd CopyOf(int from, const std::string& name, std::uint64_t limit, CheckStart checkStart) {
  const char* folder = std::getenv("TMPDIR");
  std::string pattern = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/envelope-merge.XXXXXX";
  platform::UniqueFd copy(::mkostemp(pattern.data(), O_CLOEXEC));
  if (!copy.IsOpen()) Fail(name, errno);
  ::unlink(pattern.c_str());
  const FileSizeSignalIgnored sizeSignal;
  std::string start;  // the first bytes, until they are checked
  bool checked = false;
  std::vector<char> buffer(kCopyChunk);
  std::uint64_t copied = 0;
  for (;;) {
    const ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Fail(name, errno);
    if (got == 0) break;
    if (!checked) {
      start.append(buffer.data(), std::min(static_cast<std::size_t>(got), kStartLookedAt - start.size()));
      if (start.size() == kStartLookedAt) {
        checkStart(start, false);
        checked = true;
        std::string().swap(start);
      }
    }
    copied += static_cast<std::uint64_t>(got);
    if (copied > limit) {
      throw InputError(name + ": more than " + SizeText(limit) +
                       " that can be read only once (--input-limit SIZE keeps more; or save it to a file)");
    }
    if (!platform::WriteAllToFd(copy.Get(), buffer.data(), static_cast<std::size_t>(got))) Fail(name, errno);
  }
  if (!checked) checkStart(start, true);
  return copy;
}

}  // namespace

InputFile::InputFile(std::string name, std::uint64_t copyLimit, const std::string& encoding) : name_(std::move(name)) {
  const auto check = [this, &encoding](const std::string& start, bool whole) {
    if (const std::string problem = StartProblem(start, whole, encoding); !problem.empty())
      throw InputError(name_ + ": " + problem);
  };
  int source = -1;
  if (name_ == "-") {
    name_ = StandardInputName();
    source = STDIN_FILENO;
    folder_.assign(1, '.');
  } else {
    fd_ = platform::UniqueFd(::open(name_.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd_.IsOpen()) Fail(name_, errno);
    source = fd_.Get();
    folder_ = platform::FolderOf(name_);
  }
  struct stat st {};
  if (::fstat(source, &st) != 0) Fail(name_, errno);
  if (S_ISDIR(st.st_mode)) Fail(name_, EISDIR);
  if (S_ISREG(st.st_mode)) {  // read in place, from where it stands
    if (source == STDIN_FILENO) {
      fd_ = platform::UniqueFd(::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0));
      if (!fd_.IsOpen()) Fail(name_, errno);
    }
    start_ = std::max<off_t>(::lseek(fd_.Get(), 0, SEEK_CUR), 0);
    isFile_ = true;
    device_ = st.st_dev;
    inode_ = st.st_ino;
    CheckStart(encoding);
  } else {  // read once, kept for the second pass
    fd_ = CopyOf(source, name_, copyLimit, check);
  }
  Rewind();
}

void InputFile::CheckStart(const std::string& encoding) {
  std::string start(kStartLookedAt, '\0');
  std::size_t got = 0;
  for (;;) {
    const ssize_t n = ::pread(fd_.Get(), start.data() + got, start.size() - got, start_ + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(name_, errno);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
    if (got == start.size()) break;
  }
  start.resize(got);
  if (const std::string problem = StartProblem(start, got < kStartLookedAt, encoding); !problem.empty())
    throw InputError(name_ + ": " + problem);
}

void InputFile::Rewind() {
  if (::lseek(fd_.Get(), isFile_ ? start_ : 0, SEEK_SET) < 0) Fail(name_, errno);
}

std::size_t InputFile::Read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd_.Get(), buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) Fail(name_, errno);
  }
}

}  // namespace envelope::merge
