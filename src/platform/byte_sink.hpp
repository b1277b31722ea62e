// A place bytes are written to unbuffered (redirected standard output).
#pragma once

#include <string_view>

namespace envelope::platform {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Write(std::string_view bytes) = 0;
};

}  // namespace envelope::platform
