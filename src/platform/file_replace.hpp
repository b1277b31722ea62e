// Replaces a file's content in one step: the bytes go to a new, unnamed file in the same folder
// (O_TMPFILE), which gets a name only once it is complete and is then renamed over the old one.
// A reader opening the file meanwhile sees the old content or the new, never part of it; a
// failed write, or a process killed while writing, leaves the old file and nothing beside it.
// Where the file system has no unnamed files the new file is written under a hidden name
// beside the target, ".NAME.PID-N.tmp"; such files of processes that are gone are removed at
// the next CheckReplaceable of the same target.
//
// The new file keeps the permission bits and the group of the file it replaces (the group where
// the system allows it); a file made where there was none gets 0666 less the umask.
#pragma once

#include <string>
#include <string_view>

#include "platform/unique_fd.hpp"

namespace envelope::platform {

// One replacement, written in pieces: Begin, Write as often as needed, Commit. Destroyed before
// Commit succeeds, it leaves the old file as it was and no new one.
class FileReplacement {
 public:
  FileReplacement() = default;
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Each returns 0 or the errno of the step that failed; after a failure only the destructor.
  int Begin(const std::string& path);
  int Write(std::string_view bytes);
  int Commit();

 private:
  void Abandon();

  std::string path_;
  std::string tempPath_;  // the hidden name, while one exists
  UniqueFd fd_;
  bool unnamed_ = false;  // an O_TMPFILE file, not linked in yet
  std::size_t written_ = 0;
};

// 0, or the errno of the step that failed.
int ReplaceFile(const std::string& path, std::string_view bytes);

// Whether PATH can be replaced: it is no folder, a file can be created in its folder (a new
// file is made there and removed again), and an existing entry at PATH can be renamed over
// (in a sticky folder, one of another user cannot: EPERM). 0, or the errno. Removes the
// leftover hidden files of dead processes for PATH.
int CheckReplaceable(const std::string& path);

}  // namespace envelope::platform
