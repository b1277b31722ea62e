// One input of the run, read from the start as often as needed: a named file, or standard
// input ("-"). What cannot be read twice (a pipe, a terminal, a device) is first copied once
// into an unnamed temporary file, up to a limit: an endless input stops there with an error
// naming it instead of filling the disk. Before anything else the first bytes are checked
// (input_start.hpp), so that a device of zeros or random bytes is refused at once.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/unique_fd.hpp"

namespace envelope::merge {

// The most bytes of an input that cannot be read twice kept for the run, unless
// --input-limit says otherwise.
inline constexpr std::uint64_t kDefaultCopyLimit = std::uint64_t{256} << 20;

class InputFile {
 public:
  // Opens the file; a failure throws InputError naming it. `encoding`: the one named on the
  // command line (empty: none), for the check of the first bytes.
  explicit InputFile(std::string name, std::uint64_t copyLimit = kDefaultCopyLimit, const std::string& encoding = {});

  const std::string& Name() const { return name_; }
  // Where the journal goes by default: the file's folder, "." for standard input.
  const std::string& Folder() const { return folder_; }
  // Whether the file read is the one with this device and inode (an output must not be).
  bool IsFile(dev_t device, ino_t inode) const { return isFile_ && device == device_ && inode == inode_; }
  // Back to the first byte.
  void Rewind();
  // Up to `size` bytes; 0 at the end. A failing read throws InputError.
  std::size_t Read(char* buffer, std::size_t size);

 private:
  void CheckStart(const std::string& encoding);

  std::string name_;
  std::string folder_;
  platform::UniqueFd fd_;  // the file, or the copy of what cannot be read twice
  off_t start_ = 0;        // where standard input stood when it is a file
  bool isFile_ = false;    // read in place: a regular file
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

}  // namespace envelope::merge
