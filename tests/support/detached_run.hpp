// Runs the program without any terminal: a session of its own and no controlling terminal, as
// under cron or CI. Each standard descriptor comes from a file (or /dev/null) or starts closed.
#pragma once

#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pty_session.hpp"

namespace envelope::test {

struct DetachedOptions {
  std::vector<std::string> argv;  // empty: the program under test, without arguments
  std::filesystem::path workingDirectory;
  // The whole environment of the program; TERM=xterm unless given.
  std::map<std::string, std::string> environment;
  std::filesystem::path stdinFile;   // empty: /dev/null
  std::filesystem::path stdoutFile;  // created, truncated; empty: /dev/null
  std::filesystem::path stderrFile;  // created, truncated; empty: /dev/null
  std::vector<int> closedDescriptors;  // of 0, 1, 2: closed before exec
  std::optional<rlim_t> fileSizeLimit;  // RLIMIT_FSIZE in bytes, set before exec
  Duration timeout = kDefaultTimeout;   // then the program is killed
  bool termUnlessGiven = true;          // false: the environment is exactly `environment`
};

struct DetachedEnd {
  ProcessEnd end;  // kStillRunning: killed after the time-out
  Duration took;   // from fork to the end
};

DetachedEnd RunDetached(const DetachedOptions& options);

// The same, shorter: `argv` run in `dir` with exactly the environment `env` ("NAME=VALUE"),
// `input` as its standard input, its standard output and error kept.
struct DetachedResult {
  int status = -1;  // the wait status; -1: killed after the time limit
  std::string out;
  std::string err;
};

DetachedResult RunDetachedIn(const std::filesystem::path& dir, const std::vector<std::string>& argv,
                             const std::vector<std::string>& env, const std::string& input = {}, int seconds = 20);

// Whether this build runs under AddressSanitizer, which reserves more address space than any
// `ulimit -v` a test sets.
inline bool UnderSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

}  // namespace envelope::test
