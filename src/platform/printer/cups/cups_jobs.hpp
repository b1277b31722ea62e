// What became of the jobs a run handed to the scheduler. A job is known by its id and its
// name, which carries a key of the program's own: a scheduler that lost a job (one killed and
// restarted) may give its id to another job, whose name then differs.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/printer/cups/cups_scheduler.hpp"
#include "platform/printer/printer_port.hpp"

namespace envelope::platform {

// A job of the run as it was handed on.
struct SubmittedJob {
  int envelope = 0;    // the envelope's number in the run, from 1
  std::string queue;
  int id = 0;
  std::string key;     // the job's own key
  std::string name;    // "envelope 3 #KEY"
  bool paused = false;  // its queue was stopped: it waits there
  std::chrono::steady_clock::time_point handedOn{};  // when the scheduler took it
};

// A job the scheduler gave up on, or no longer knows.
struct GivenUpJob {
  int envelope = 0;
  std::string key;
  std::string job;   // "office-41"
  std::string fate;  // "was aborted by the scheduler: ..."
};

// Asks the scheduler, over `scheduler`'s connection, where the jobs are now; while some are
// still on their way to the printer (pending or processing on a queue that is not stopped) it
// asks again, until `limit` from now. A job just handed on is not asked about while the
// scheduler starts it: the first look waits until the newest job is 50 ms old. The lost ones:
// aborted, canceled, or lost by the scheduler (its id another job's now).
std::vector<GivenUpJob> FindLostJobs(CupsScheduler& scheduler, const std::vector<SubmittedJob>& jobs,
                                  std::chrono::milliseconds limit);

// For each key, whether the queue has a job whose name carries it and which is pending, held,
// processing, stopped or completed (Kept), has none or gave up on it (Gone); all Unknown when
// the scheduler could not be asked.
std::vector<JobFate> QueueJobFates(CupsScheduler& scheduler, const std::string& queue,
                                   const std::vector<std::string>& keys);

}  // namespace envelope::platform
