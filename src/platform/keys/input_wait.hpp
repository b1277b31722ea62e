// The blocking steps the key sources share: wait in poll() for the input descriptor together
// with the signal events' descriptor, and read what the input has.
#pragma once

#include <chrono>
#include <string>

namespace envelope::platform {

struct InputReady {
  bool input = false;    // readable, or hung up / in error (a read tells which)
  bool hangup = false;   // hung up or in error without data
  bool signals = false;  // the signal descriptor is readable
};

// Waits until `inputFd` or `signalFd` (-1: none) is ready, or `timeout` passes (negative: no
// limit, zero: only looks). Interrupted waits go on for the time left.
InputReady WaitForInput(int inputFd, int signalFd, std::chrono::milliseconds timeout);

enum class ReadResult { Data, Nothing, End };

// One read() of up to `limit` bytes, appended to `into`. End for end of file and every read
// error but an interruption (retried) or EAGAIN (Nothing).
ReadResult ReadAvailable(int fd, std::string& into, std::size_t limit);

}  // namespace envelope::platform
