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

}  // namespace e2e
