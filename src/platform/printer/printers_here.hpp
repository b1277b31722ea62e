// What --printers prints: one line for each LPT1 value that would print here, with what it is.
// The scheduler's queues and the driverless printers on the network (found by DNS-SD in about
// a second) come from envelope-cups.so, the printer device files from the folders here; the
// device the program prints to when LPT1 is unset is marked.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace envelope::platform {

// How long DNS-SD is given to find the printers on the network.
inline constexpr int kPrinterBrowseMilliseconds = 1000;

// The printer device files: lp0, lp1, ... in these folders, character devices only.
inline const std::vector<std::filesystem::path> kPrinterDeviceFolders = {"/dev/usb", "/dev"};

// "VALUE  WHAT" lines, the values aligned; "no printer found; see README" when there is none.
std::string PrintersHere(const std::vector<std::filesystem::path>& deviceFolders = kPrinterDeviceFolders);

// The device-file lines alone ({value, what} pairs), for the folders given; `unsetDevices` the
// devices LPT1 unset tries, in order: the first present one is marked.
std::vector<std::pair<std::string, std::string>> PrinterDeviceFiles(
    const std::vector<std::filesystem::path>& deviceFolders, const std::vector<std::string>& unsetDevices);

}  // namespace envelope::platform
