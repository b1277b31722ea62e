// Standard output when it is not the terminal: bytes go out unbuffered, all of them.
#pragma once

#include <string_view>

#include "platform/byte_sink.hpp"

namespace envelope::platform {

class FdByteSink final : public ByteSink {
 public:
  explicit FdByteSink(int fd = 1) : fd_(fd) {}
  // Writes every byte at once, going on after interruptions; a closed reader loses them.
  void Write(std::string_view bytes) override;

 private:
  int fd_;
};

}  // namespace envelope::platform
