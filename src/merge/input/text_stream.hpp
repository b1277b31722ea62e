// Characters of one input, one at a time, with the number of the line they are on. The bytes
// come from a refill function in chunks of any size (a decoded file, a string in a test).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace envelope::merge {

class TextStream {
 public:
  static constexpr int kEnd = -1;
  // Fills the buffer with up to `size` bytes and returns how many; 0 at the end.
  using Refill = std::function<std::size_t(char* buffer, std::size_t size)>;

  explicit TextStream(Refill refill);
  // The whole text held in memory.
  explicit TextStream(std::string_view text);

  // The next byte (0..255) or kEnd; a line feed counts the next line.
  int Get();
  int Peek();
  // The line the next byte is on, from 1.
  std::size_t Line() const { return line_; }

 private:
  bool Fill();

  Refill refill_;
  std::vector<char> buffer_;
  std::string_view view_;
  std::size_t position_ = 0;
  std::size_t line_ = 1;
  bool ended_ = false;
};

}  // namespace envelope::merge
