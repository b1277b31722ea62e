// Test cases kept in data files (tests/data/*.test), the way libvterm keeps its t/*.test
// scripts: a line starting in column 1 opens a case, its first word the kind and the rest the
// argument; the indented lines under it are what the case expects, one item a line. A '#' in
// column 1 starts a comment line; comments and blank lines are skipped.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace envelope::test {

struct DataCase {
  int line = 0;  // where the case opens, for failure messages
  std::string kind;
  std::string argument;
  std::vector<std::string> expected;  // without their indentation
};

// The cases of `file`; a missing file is a test failure (no cases).
std::vector<DataCase> ReadDataCases(const std::filesystem::path& file);

// tests/data/NAME in the source tree, and fuzz/corpus/TARGET/NAME.
std::filesystem::path DataFile(std::string_view name);
std::filesystem::path CorpusFile(std::string_view target, std::string_view name);

// The bytes of a file; empty when it cannot be read.
std::string FileBytes(const std::filesystem::path& file);

// Bytes written with escapes: \e (ESC), \r, \n, \t, \f, \b, \0, \\ and \xHH (two hex digits).
std::string Unescape(std::string_view text);
// The other way, for failure messages and new expectations: printable ASCII as it is, '\\' and
// every other byte escaped.
std::string Escape(std::string_view bytes);

}  // namespace envelope::test
