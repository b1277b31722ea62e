// The printer device files --printers lists: lp0, lp1, ... that are character devices, folder
// by folder in order and by number in each, the first of the devices LPT1 unset tries marked.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/printer/printers_here.hpp"
#include "temp_dir.hpp"

namespace envelope::test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::pair<std::string, std::string>>;

// A character device like /dev/null's under `path`.
bool MakeCharacterDevice(const fs::path& path) { return ::mknod(path.c_str(), S_IFCHR | 0660, makedev(1, 3)) == 0; }

TEST(PrinterDeviceFiles, CharacterDevicesNamedLpAndDigitsWithTheOneLpt1UnsetUsesMarked) {
  TempDir dir;
  fs::create_directory(dir / "usb");
  fs::create_directory(dir / "dev");
  for (const char* device : {"usb/lp0", "usb/lp10", "usb/lp2", "dev/lp1", "dev/lp", "dev/lpq", "dev/tty0"}) {
    if (!MakeCharacterDevice(dir / device)) GTEST_SKIP() << "no character devices can be made here (needs root)";
  }
  std::ofstream(dir / "dev/lp3") << "a plain file";
  fs::create_directory(dir / "dev/lp4");
  const std::string usb = (dir / "usb").string();
  const std::string dev = (dir / "dev").string();
  struct Case {
    std::vector<std::string> unset;  // what LPT1 unset tries, in order
    std::string marked;              // the one marked
  };
  const Case cases[] = {
      {{dev + "/lp0", usb + "/lp0"}, usb + "/lp0"},  // the first is missing: the next present one
      {{dev + "/lp1", usb + "/lp0"}, dev + "/lp1"},
      {{dev + "/lp7"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marked);
    const Lines lines = platform::PrinterDeviceFiles({dir / "usb", dir / "dev"}, c.unset);
    std::vector<std::string> values;
    for (const auto& [value, what] : lines) {
      values.push_back(value);
      const bool marked = what.find(", used when LPT1 is unset") != std::string::npos;
      EXPECT_EQ(marked, value == c.marked) << value << ": " << what;
      EXPECT_EQ(what.rfind("printer device file", 0), 0u) << what;
    }
    EXPECT_EQ(values, (std::vector<std::string>{usb + "/lp0", usb + "/lp2", usb + "/lp10", dev + "/lp1"}));
  }
  EXPECT_TRUE(platform::PrinterDeviceFiles({dir / "none"}, {}).empty());
}

}  // namespace
}  // namespace envelope::test
