// What became of the jobs a run handed to the scheduler. A job is known by its id and its
// name, which carries a key of the program's own: a scheduler that lost a job (one killed and
// restarted) may give its id to another job, whose name then differs.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/printer/cups/cups_scheduler.hpp"

namespace envelope::platform {

// A job of the run as it was handed on.
struct SubmittedJob {
  int envelope = 0;    // the envelope's number in the run, from 1
  std::string queue;
  int id = 0;
  std::string name;    // "envelope 3 #KEY"
  bool paused = false;  // its queue was stopped: it waits there
};

// A job the scheduler gave up on, or no longer knows.
struct LostJob {
  int envelope = 0;
  std::string line;  // "envelope 3 (job office-41) was aborted by the scheduler: ..."
};

// Asks the scheduler, over `scheduler`'s connection, where the jobs are now; while some are
// still on their way to the printer (pending or processing on a queue that is not stopped) it
// asks again, until `limit` from now. The lost ones: aborted, canceled, or gone.
std::vector<LostJob> FindLostJobs(CupsScheduler& scheduler, const std::vector<SubmittedJob>& jobs,
                                  std::chrono::milliseconds limit);

// Whether the queue has a job whose name carries `key` and which is pending, held,
// processing, stopped or completed: true, it has (or had) it; false, it has none, or gave up
// on it; nothing when the scheduler could not be asked.
std::optional<bool> QueueHasJob(CupsScheduler& scheduler, const std::string& queue, const std::string& key);

}  // namespace envelope::platform
