// The question before each envelope for a printer fed one envelope at a time, asked on the
// terminal (/dev/tty, whatever standard input is): "Envelope 3 of 40, Order Desk: insert it
// and press Enter (s skips, q stops)". Enter prints it, "s" skips it, "q" (or the end of the
// terminal's input, or Ctrl-C) stops the run.
#pragma once

#include <cstddef>
#include <string>

#include "platform/unique_fd.hpp"

namespace envelope::merge {

class PausePrompt {
 public:
  enum class Answer { Print, Skip, Stop };

  // `stopDescriptor` becomes readable when the run is asked to stop. Throws InputError when
  // there is no terminal to ask on.
  explicit PausePrompt(int stopDescriptor);
  Answer Ask(std::size_t number, std::size_t total, const std::string& name);

 private:
  platform::UniqueFd tty_;
  int stop_;
};

}  // namespace envelope::merge
