// Owns one open descriptor of a printer port and closes it exactly once.
#pragma once

#include <unistd.h>

#include <utility>

namespace envelope::platform {

class PrinterFd {
 public:
  PrinterFd() = default;
  explicit PrinterFd(int fd) : fd_(fd) {}
  ~PrinterFd() { Reset(); }
  PrinterFd(PrinterFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  PrinterFd& operator=(PrinterFd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  PrinterFd(const PrinterFd&) = delete;
  PrinterFd& operator=(const PrinterFd&) = delete;

  int Get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  // close() is not repeated on EINTR: on Linux the descriptor is released all the same.
  void Reset() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  }

 private:
  int fd_ = -1;
};

}  // namespace envelope::platform
