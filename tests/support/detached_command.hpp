// Runs a program with no controlling terminal, standard input from a file (or /dev/null) and
// standard output and error to files, in a folder; kills it if it has not ended in time.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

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

}  // namespace e2e
