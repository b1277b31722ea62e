#include "merge/run/print_run.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "job/envelope_run.hpp"
#include "merge/input/input_error.hpp"
#include "merge/run/full_queue_wait.hpp"
#include "merge/run/journal.hpp"
#include "merge/command_line/messages.hpp"
#include "merge/run/pause_prompt.hpp"
#include "merge/run/progress_line.hpp"
#include "merge/run/stop_request.hpp"
#include "merge/run/warning_places.hpp"
#include "services/failure.hpp"

namespace envelope::merge {
namespace {

std::string Envelopes(std::size_t n) { return std::to_string(n) + (n == 1 ? " envelope" : " envelopes"); }

struct Tally {
  std::size_t printed = 0;   // in this run
  std::size_t before = 0;    // found in the journal
  std::size_t skipped = 0;   // at the pause prompt
  bool stopped = false;
  std::optional<std::string> failure;  // what ended the run
};

// "the queue is full, waiting (1 min 5 s)".
std::string WaitingNote(const FullQueueWait& full) {
  const auto waited = full.Waited().count();
  std::string note = "the print queue takes no more jobs for now, waiting";
  if (waited >= 60) return note + " (" + std::to_string(waited / 60) + " min " + std::to_string(waited % 60) + " s)";
  return waited > 0 ? note + " (" + std::to_string(waited) + " s)" : note;
}

// Prints the envelope, and while its print queue takes no more jobs for now, waits and tries
// again (`waiting` is told each time before the wait). Throws the printer's Failure when it is
// not a full queue, when the wait's limit is reached, or when a stop was asked for.
template <typename Waiting>
void PrintWhenThereIsRoom(EnvelopeRun& run, const EnvelopeSettings& settings, const MergedEnvelope& envelope,
                          FullQueueWait& full, Waiting waiting) {
  for (;;) {
    try {
      run.Print(settings, envelope);
      full.Reset();
      return;
    } catch (const Failure& f) {
      if (!run.QueueFull()) throw;
      waiting(f);
      if (!full.Wait()) {
        full.Reset();
        throw;
      }
    }
  }
}

}  // namespace

int PrintBatch(EnvelopeBatch& batch, const Options& options, const EnvelopeSettings& settings, const CheckResult& check) {
  std::optional<Journal> journal;
  try {
    const std::string path = options.journal.empty() ? Journal::DefaultPath(batch.FirstFolder(), check.hash) : options.journal;
    journal.emplace(path, check.hash, options.restart);
  } catch (const InputError& e) {
    Say(e.what());
    return EXIT_FAILURE;
  }
  StopRequest stop;
  std::optional<PausePrompt> pause;
  if (options.pause) {
    try {
      pause.emplace(stop.Descriptor());
    } catch (const InputError& e) {
      Say(e.what());
      return EXIT_FAILURE;
    }
  }
  EnvelopeRun run(std::getenv("LPT1"));
  try {
    run.Check();  // an LPT1 value that can never print: before the first envelope
  } catch (const Failure& f) {
    Say(f.Detail());
    return EXIT_FAILURE;
  }
  ProgressLine progress(!options.pause && ::isatty(STDERR_FILENO) == 1, check.selected);
  Tally tally;
  std::size_t position = 0;
  std::map<std::string, std::size_t> handedOn;  // the record of each job by its key
  WarningPlaces places;  // where each envelope the printer was given came from, for its warnings
  FullQueueWait full(options.fullQueueWait, stop.Descriptor());
  batch.ForEach(
      [&](const BatchItem& item) {
        const Envelope& e = *item.envelope;
        if (e.state != Envelope::State::Ready || !options.only.Contains(item.record)) return true;
        ++position;
        if (journal->Holds(item.record)) {
          ++tally.before;
          return true;
        }
        if (stop.Asked()) {
          tally.stopped = true;
          return false;
        }
        progress.Show(position, e.name, tally.printed);
        if (pause) {
          const auto answer = pause->Ask(position, check.selected, Printable(e.name));
          if (answer == PausePrompt::Answer::Skip) {
            ++tally.skipped;
            return true;
          }
          if (answer == PausePrompt::Answer::Stop) {
            tally.stopped = true;
            return false;
          }
        }
        try {
          places.Add(item);
          PrintWhenThereIsRoom(run, settings, batch.JobOf(e), full, [&](const Failure& f) {
            // The first wait of an envelope is told where no progress line tells it.
            if (full.Waited().count() == 0 && !progress.Shown()) {
              Say("envelope " + std::to_string(position) + " of " + std::to_string(check.selected) + " (" +
                  RecordPlace(*item.file, item.line, item.record, e.name) + "): " + f.Detail() + "; waiting");
            }
            progress.ShowWaiting(position, e.name, WaitingNote(full));
          });
          if (const std::string key = run.JobKey(); !key.empty()) handedOn[key] = item.record;
          journal->Record(item.record);
        } catch (const Failure& f) {
          if (full.Stopped()) {
            tally.stopped = true;
            return false;
          }
          tally.failure = "envelope " + std::to_string(position) + " of " + std::to_string(check.selected) + " (" +
                          RecordPlace(*item.file, item.line, item.record, e.name) + "): " + f.Detail();
          return false;
        } catch (const InputError& j) {
          tally.failure = j.what();
          return false;
        }
        ++tally.printed;
        return true;
      },
      [&](const std::string& problem) { tally.failure = problem; });
  try {
    run.Idle();
  } catch (const Failure& f) {
    if (!tally.failure) tally.failure = f.Detail();
  }
  run.Close();
  progress.Clear();
  // The jobs the printer gave up on after all were not printed: the next run prints them.
  std::size_t lost = 0;
  for (const platform::LostJob& job : run.LostJobs()) {
    const auto found = handedOn.find(job.jobKey);
    if (found == handedOn.end()) continue;
    try {
      journal->Forget(found->second);
    } catch (const InputError& j) {
      if (!tally.failure) tally.failure = j.what();
    }
    ++lost;
  }
  tally.printed -= std::min(lost, tally.printed);

  // Where spooled jobs wait (a paused queue) and what may print wrong, one line each.
  SayLines(places.Named(run.EndOfRunReport()));
  std::string summary = Envelopes(tally.printed) + " printed to " + run.Destination();
  if (tally.before > 0) summary += ", " + std::to_string(tally.before) + " printed before";
  const std::size_t remain = check.selected - tally.before - tally.printed;
  if (tally.failure) Say(*tally.failure);
  if (remain == 0) {
    Say(summary);
    return EXIT_SUCCESS;
  }
  if (tally.skipped > 0) summary += ", " + std::to_string(tally.skipped) + " skipped";
  summary += "; " + std::to_string(remain) + " not printed";
  if (tally.stopped) summary = "stopped: " + summary;
  Say(summary + " (the same command prints " + (remain == 1 ? "it" : "them") + ")");
  return EXIT_FAILURE;
}

}  // namespace envelope::merge
