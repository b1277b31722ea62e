// The text of one input as UTF-8, whatever it was written in: UTF-8 with or without a byte
// order mark is passed on as it is, UTF-16 with a byte order mark (what spreadsheet programs
// export) or without one (known by its zero bytes) and any encoding named on the command line
// are converted with iconv, a chunk at a time.
#pragma once

#include <iconv.h>

#include <cstddef>
#include <string>
#include <vector>

#include "merge/input/input_file.hpp"

namespace envelope::merge {

class InputDecoder {
 public:
  // `encoding`: an iconv name, empty to go by the byte order mark. A name iconv does not know
  // throws InputError.
  InputDecoder(InputFile& file, const std::string& encoding);
  ~InputDecoder();
  InputDecoder(const InputDecoder&) = delete;
  InputDecoder& operator=(const InputDecoder&) = delete;

  // Up to `size` bytes of UTF-8; 0 at the end. Bytes that are not text of the encoding throw
  // InputError naming the file and line.
  std::size_t Read(char* buffer, std::size_t size);

 private:
  std::size_t FillRaw();
  [[noreturn]] void FailAt(const char* what) const;

  InputFile& file_;
  std::string encoding_;      // what the bytes are converted from; empty: taken as they are
  iconv_t converter_ = reinterpret_cast<iconv_t>(-1);
  std::vector<char> raw_;
  std::size_t rawStart_ = 0;
  std::size_t rawEnd_ = 0;
  bool rawEnded_ = false;
  std::size_t lines_ = 1;     // line of the next byte handed out
};

}  // namespace envelope::merge
