#include "merge/run/stop_request.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <iterator>

namespace envelope::merge {
namespace {

volatile std::sig_atomic_t asked = 0;
int pipeRead = -1;
int pipeWrite = -1;
// The signals that ask a run to stop: Ctrl-C, a termination request, a terminal gone.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[std::size(kStopSignals)] {};

constexpr char kAbortMessage[] = "\nenvelope-merge: stopped in the middle of an envelope; it is not recorded as printed\n";

void OnInterrupt(int) {
  if (asked != 0) {
    (void)!::write(STDERR_FILENO, kAbortMessage, sizeof kAbortMessage - 1);
    ::_exit(EXIT_FAILURE);
  }
  asked = 1;
  const char byte = 1;
  (void)!::write(pipeWrite, &byte, 1);
}

}  // namespace

StopRequest::StopRequest() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
    pipeRead = ends[0];
    pipeWrite = ends[1];
  }
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t k = 0; k < std::size(kStopSignals); ++k) ::sigaction(kStopSignals[k], &action, &previous[k]);
}

StopRequest::~StopRequest() {
  for (std::size_t k = 0; k < std::size(kStopSignals); ++k) ::sigaction(kStopSignals[k], &previous[k], nullptr);
  if (pipeRead >= 0) ::close(pipeRead);
  if (pipeWrite >= 0) ::close(pipeWrite);
  pipeRead = pipeWrite = -1;
}

bool StopRequest::Asked() const { return asked != 0; }

int StopRequest::Descriptor() const { return pipeRead; }

}  // namespace envelope::merge
