// Ctrl-C (or SIGTERM, or SIGHUP when the terminal goes) during a run: the first asks the run to stop once the current envelope's job is
// complete; the second ends the program at once, the envelope being printed left out of the
// journal. Whoever waits (the pause prompt) can wait on Descriptor(), readable once a stop is
// asked for.
#pragma once

namespace envelope::merge {

class StopRequest {
 public:
  StopRequest();   // installs the handler for SIGINT, SIGTERM and SIGHUP
  ~StopRequest();  // puts the earlier one back
  StopRequest(const StopRequest&) = delete;
  StopRequest& operator=(const StopRequest&) = delete;

  bool Asked() const;
  int Descriptor() const;
};

}  // namespace envelope::merge
