// Text written to a standard output that is not the console: NUL bytes are dropped and each CR
// or LF goes out as CR LF; every other byte goes out as it is. The output column is followed
// for the fit rule of the text screen.
#pragma once

#include <string>
#include <string_view>

namespace envelope {

class RedirectedText {
 public:
  // Appends the bytes of `text` to `out`.
  void Append(std::string& out, std::string_view text);
  // Appends a line end.
  void EndLine(std::string& out);
  // The output column, 1-based: the next byte's.
  int Column() const { return column_; }

 private:
  int column_ = 1;
};

}  // namespace envelope
