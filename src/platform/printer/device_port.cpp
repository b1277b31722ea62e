#include "platform/printer/device_port.hpp"

#include <fcntl.h>
#include <linux/lp.h>
#include <linux/major.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <utility>

#include "platform/printer/printer_errno.hpp"

namespace envelope::platform {
namespace {

// USB printers are minors 0-15 of the USB character major.
constexpr unsigned kUsbPrinterMinors = 16;

// Parallel and USB printers; the printer request means something else to other devices.
bool IsPrinterDevice(dev_t device) {
  return major(device) == LP_MAJOR || (major(device) == USB_CHAR_MAJOR && minor(device) < kUsbPrinterMinors);
}

int OpenForWriting(const std::string& path) {
  int fd;
  do {
    // Non-blocking: a busy printer must not hold the write forever (see FinishByteWrite),
    // and a serial line must not wait for a carrier at open.
    fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

DevicePort::DevicePort(std::vector<std::string> candidates, std::chrono::milliseconds notReady,
                       PrinterWaitWatch* watch)
    : DescriptorPort(ByteCall::Write, notReady, watch), candidates_(std::move(candidates)) {}

DevicePort::~DevicePort() { Close(); }

// The last candidate is taken even when it does not exist, on purpose: its open then fails
// with the system's own reason ("No such file or directory") for the diagnostic line, and the
// line names the device the user would expect.
std::optional<std::string> DevicePort::ChoosePath() const {
  if (candidates_.empty()) return std::nullopt;
  for (const auto& path : candidates_) {
    struct stat st {};
    if (&path == &candidates_.back() || ::stat(path.c_str(), &st) == 0) return path;
  }
  return std::nullopt;
}

std::string DevicePort::Describe() const {
  if (!path_.empty()) return path_;
  std::string all;
  for (const auto& path : candidates_) all += (all.empty() ? "" : " or ") + path;
  return all;
}

PortStatus DevicePort::Open() {
  Close();
  reason_.clear();
  const auto path = ChoosePath();
  if (!path) return Refuse(PortStatus::Unavailable, "no printer device");
  path_ = *path;
  UniqueFd fd(OpenForWriting(*path));
  if (!fd.IsOpen()) return RefuseWithError(errno);

  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) return Refuse(PortStatus::Unavailable, SystemReason(errno));
  if (!S_ISCHR(st.st_mode)) return Refuse(PortStatus::Unavailable, "not a character device");  // not a printer

  if (::isatty(fd.Get())) {
    // A serial printer: raw mode, so that every byte goes out untranslated.
    termios mode{};
    if (::tcgetattr(fd.Get(), &mode) != 0) return Refuse(PortStatus::Unavailable, SystemReason(errno));
    termios raw = mode;
    ::cfmakeraw(&raw);
    if (::tcsetattr(fd.Get(), TCSANOW, &raw) != 0) return Refuse(PortStatus::Unavailable, SystemReason(errno));
    savedMode_ = mode;
  } else if (IsPrinterDevice(st.st_rdev)) {
    // Faults come back as errors instead of the driver waiting forever. Drivers that do not
    // know the request behave as before, so its failure changes nothing.
    (void)::ioctl(fd.Get(), LPABORT, 1);
  }
  fd_ = std::move(fd);
  return PortStatus::Ok;
}

void DevicePort::Close() {
  if (savedMode_ && fd_.IsOpen()) (void)::tcsetattr(fd_.Get(), TCSANOW, &*savedMode_);
  savedMode_.reset();
  fd_.Reset();
}

}  // namespace envelope::platform
