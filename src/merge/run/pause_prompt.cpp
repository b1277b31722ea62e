#include "merge/run/pause_prompt.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "merge/input/input_error.hpp"
#include "platform/write_all.hpp"

namespace envelope::merge {

PausePrompt::PausePrompt(int stopDescriptor) : tty_(::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY)), stop_(stopDescriptor) {
  if (!tty_.IsOpen()) throw InputError(std::string("--pause needs a terminal: /dev/tty: ") + std::strerror(errno));
}

PausePrompt::Answer PausePrompt::Ask(std::size_t number, std::size_t total, const std::string& name) {
  const std::string question = "Envelope " + std::to_string(number) + " of " + std::to_string(total) +
                               (name.empty() ? "" : ", " + name) + ": insert it and press Enter (s skips, q stops) ";
  if (!platform::WriteAllToFd(tty_.Get(), question.data(), question.size())) return Answer::Stop;
  // The terminal's line as typed up to Enter; the first letter answers.
  std::string line;
  for (;;) {
    pollfd waits[2] = {{tty_.Get(), POLLIN, 0}, {stop_, POLLIN, 0}};
    const int ready = ::poll(waits, stop_ >= 0 ? 2 : 1, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || (waits[1].revents & POLLIN) != 0) return Answer::Stop;
    char c = 0;
    const ssize_t got = ::read(tty_.Get(), &c, 1);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return Answer::Stop;
    if (c == '\n' || c == '\r') break;
    line.push_back(c);
  }
  const auto first = line.find_first_not_of(" \t");
  const char answer = first == std::string::npos ? '\0' : static_cast<char>(std::tolower(static_cast<unsigned char>(line[first])));
  if (answer == 's') return Answer::Skip;
  if (answer == 'q') return Answer::Stop;
  return Answer::Print;
}

}  // namespace envelope::merge
