#include "merge/input/input_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "merge/input/input_error.hpp"
#include "platform/write_all.hpp"

namespace envelope::merge {
namespace {

[[noreturn]] void Fail(const std::string& name, int error) {
  throw InputError(name + ": " + std::strerror(error));
}

std::string StandardInputName() { return "(standard input)"; }

// An unnamed file in TMPDIR (else /tmp) holding every byte of `from` (a pipe, a terminal).
platform::UniqueFd CopyOf(int from, const std::string& name) {
  const char* folder = std::getenv("TMPDIR");
  std::string pattern = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/envelope-merge.XXXXXX";
  platform::UniqueFd copy(::mkostemp(pattern.data(), O_CLOEXEC));
  if (!copy.IsOpen()) Fail(name, errno);
  ::unlink(pattern.c_str());
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Fail(name, errno);
    if (got == 0) break;
    if (!platform::WriteAllToFd(copy.Get(), buffer.data(), static_cast<std::size_t>(got))) Fail(name, errno);
  }
  return copy;
}

}  // namespace

InputFile::InputFile(std::string name) : name_(std::move(name)) {
  if (name_ == "-") {
    name_ = StandardInputName();
    fd_ = CopyOf(STDIN_FILENO, name_);
    folder_.assign(1, '.');
  } else {
    fd_ = platform::UniqueFd(::open(name_.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd_.IsOpen()) Fail(name_, errno);
    struct stat st {};
    if (::fstat(fd_.Get(), &st) != 0) Fail(name_, errno);
    if (S_ISDIR(st.st_mode)) Fail(name_, EISDIR);
    if (!S_ISREG(st.st_mode)) fd_ = CopyOf(fd_.Get(), name_);  // read once, kept for the second pass
    const std::size_t slash = name_.rfind('/');
    folder_ = slash == std::string::npos ? "." : (slash == 0 ? "/" : name_.substr(0, slash));
  }
  Rewind();
}

void InputFile::Rewind() {
  if (::lseek(fd_.Get(), 0, SEEK_SET) < 0) Fail(name_, errno);
}

std::size_t InputFile::Read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd_.Get(), buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) Fail(name_, errno);
  }
}

}  // namespace envelope::merge
