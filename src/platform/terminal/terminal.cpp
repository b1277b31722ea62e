#include "platform/terminal/terminal.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/write_all.hpp"

namespace envelope::platform {

std::unique_ptr<Terminal> Terminal::Open() {
  if (isatty(STDOUT_FILENO)) return std::make_unique<Terminal>(STDOUT_FILENO, false);
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  if (!isatty(fd)) {
    close(fd);
    return nullptr;
  }
  return std::make_unique<Terminal>(fd, true);
}

Terminal::Terminal(int fd, bool owned) : fd_(fd), owned_(owned) {}

Terminal::~Terminal() {
  RestoreModes();
  if (owned_) close(fd_);
}

termios RawModesFrom(const termios& modes) {
  termios raw = modes;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

bool Terminal::EnterRawMode() {
  if (!raw_) {
    if (tcgetattr(fd_, &saved_) != 0) return false;
    rawModes_ = RawModesFrom(saved_);
  }
  while (tcsetattr(fd_, TCSANOW, &rawModes_) != 0) {
    if (errno != EINTR) return false;
  }
  raw_ = true;
  return true;
}

void Terminal::RestoreModes() {
  if (!raw_) return;
  while (tcsetattr(fd_, TCSANOW, &saved_) != 0 && errno == EINTR) {
  }
  raw_ = false;
}

std::optional<TerminalSize> Terminal::Size() const {
  winsize ws{};
  if (ioctl(fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return std::nullopt;
  return TerminalSize{ws.ws_row, ws.ws_col};
}

std::optional<CellPixels> Terminal::CellSize() const {
  winsize ws{};
  if (ioctl(fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0 || ws.ws_xpixel == 0 || ws.ws_ypixel == 0) {
    return std::nullopt;
  }
  return CellPixels{ws.ws_xpixel / ws.ws_col, ws.ws_ypixel / ws.ws_row};
}

bool Terminal::WriteAll(std::string_view bytes) const { return WriteAllToFd(fd_, bytes.data(), bytes.size()); }

}  // namespace envelope::platform
