// The terminfo database, read through ncurses' tinfo. Each entry is loaded once per run and
// put in force only while it is read, so readers never disturb one another.
#pragma once

#include <functional>

namespace envelope::platform {

// Runs `read` with the entry for `termName` (nullptr: $TERM) in force, then puts back what was
// in force before. Returns false, without running `read`, when there is no such entry.
bool WithTerminfoEntry(const char* termName, int fd, const std::function<void()>& read);

}  // namespace envelope::platform
