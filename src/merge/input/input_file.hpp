// One input of the run, read from the start as often as needed: a named file, or standard
// input ("-"), whose bytes are first copied to an unnamed temporary file.
#pragma once

#include <cstddef>
#include <string>

#include "platform/unique_fd.hpp"

namespace envelope::merge {

class InputFile {
 public:
  // Opens the file; a failure throws InputError naming it.
  explicit InputFile(std::string name);

  const std::string& Name() const { return name_; }
  // Where the journal goes by default: the file's folder, "." for standard input.
  const std::string& Folder() const { return folder_; }
  // Back to the first byte.
  void Rewind();
  // Up to `size` bytes; 0 at the end. A failing read throws InputError.
  std::size_t Read(char* buffer, std::size_t size);

 private:
  std::string name_;
  std::string folder_;
  platform::UniqueFd fd_;  // the file, or the copy of standard input
};

}  // namespace envelope::merge
