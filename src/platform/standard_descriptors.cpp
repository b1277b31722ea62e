#include "platform/standard_descriptors.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace envelope::platform {
namespace {

bool IsClosed(int fd) { return ::fcntl(fd, F_GETFD) < 0 && errno == EBADF; }

// /dev/null on `fd`, which is closed; the lower standard descriptors are open already, so
// the lowest free number is `fd` itself.
bool OpenNullOn(int fd) {
  const int flags = (fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) | O_NOCTTY;
  int opened;
  do {
    opened = ::open("/dev/null", flags);
  } while (opened < 0 && errno == EINTR);
  if (opened < 0) return false;
  if (opened == fd) return true;
  const bool moved = ::dup2(opened, fd) == fd;
  ::close(opened);
  return moved;
}

}  // namespace

bool OpenClosedStandardDescriptors() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (IsClosed(fd) && !OpenNullOn(fd)) return false;
  }
  return true;
}

}  // namespace envelope::platform
