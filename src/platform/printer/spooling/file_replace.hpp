// Replaces a file's content in one step: the bytes go to a new file in the same folder, which is
// then renamed over the old one. A reader opening the file meanwhile sees the old content or the
// new, never part of it; a failed write leaves the old file and no new one behind.
#pragma once

#include <string>
#include <string_view>

namespace envelope::platform {

// 0, or the errno of the step that failed.
int ReplaceFile(const std::string& path, std::string_view bytes);

// Whether a file could be created in PATH's folder (a new file is made there and removed again)
// and PATH itself is no folder: 0, or the errno.
int CheckReplaceable(const std::string& path);

}  // namespace envelope::platform
