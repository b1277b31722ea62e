// A pseudo-terminal for tests: the program's side (slave) and the emulator's side (master),
// both closed on exec.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/unique_fd.hpp"

namespace envelope::test {

class PtyPair {
 public:
  PtyPair() = default;
  PtyPair(int rows, int cols) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return;
    master_ = platform::UniqueFd(master);
    slave_ = platform::UniqueFd(slave);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
  }

  bool Ok() const { return master_.IsOpen(); }
  int Master() const { return master_.Get(); }
  int Slave() const { return slave_.Get(); }
  // The emulator's side closed, as when the terminal's window is closed: the terminal hangs up.
  void CloseMaster() { master_.Reset(); }

  // The kernel sends SIGWINCH to the terminal's foreground job.
  void Resize(int rows, int cols) const {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_.Get(), TIOCSWINSZ, &size);
  }

  termios Modes() const {
    termios modes{};
    tcgetattr(slave_.Get(), &modes);
    return modes;
  }

  // Everything the program side wrote, waiting up to `quiet` for more after each piece.
  std::string ReadOutput(std::chrono::milliseconds quiet = std::chrono::milliseconds(50)) const {
    return ReadAvailable(master_.Get(), quiet);
  }

  static std::string ReadAvailable(int fd, std::chrono::milliseconds quiet) {
    std::string out;
    for (;;) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(quiet.count())) <= 0 || (p.revents & POLLIN) == 0) return out;
      char buffer[4096];
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) return out;
      out.append(buffer, static_cast<std::size_t>(n));
    }
  }

 private:
  platform::UniqueFd master_;
  platform::UniqueFd slave_;
};

inline bool SameModes(const termios& a, const termios& b) {
  if (a.c_iflag != b.c_iflag || a.c_oflag != b.c_oflag || a.c_lflag != b.c_lflag || a.c_cflag != b.c_cflag) {
    return false;
  }
  for (int i = 0; i < NCCS; ++i) {
    if (a.c_cc[i] != b.c_cc[i]) return false;
  }
  return true;
}

inline bool IsRaw(const termios& t) {
  return (t.c_lflag & (ICANON | ECHO | ISIG)) == 0 && (t.c_iflag & (IXON | ICRNL)) == 0 && (t.c_oflag & OPOST) == 0 &&
         t.c_cc[VMIN] == 1 && t.c_cc[VTIME] == 0;
}

}  // namespace envelope::test
