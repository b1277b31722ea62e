#include "merge/run/print_run.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <map>
#include <vector>
#include <utility>

#include "job/envelope_run.hpp"
#include "merge/run/envelope_keys.hpp"
#include "merge/run/final_byte_watch.hpp"
#include "merge/run/full_queue_wait.hpp"
#include "merge/input/input_error.hpp"
#include "merge/run/journal.hpp"
#include "merge/run/journal_plan.hpp"
#include "merge/command_line/messages.hpp"
#include "merge/run/pause_prompt.hpp"
#include "merge/run/progress_line.hpp"
#include "merge/run/stop_request.hpp"
#include "merge/run/warning_places.hpp"
#include "platform/printer/capture_port.hpp"
#include "platform/printer/printer_port_factory.hpp"
#include "services/diagnostics.hpp"
#include "services/failure.hpp"
#include "services/line_printer.hpp"

namespace envelope::merge {
namespace {

std::string Envelopes(std::size_t n) { return std::to_string(n) + (n == 1 ? " envelope" : " envelopes"); }

struct Tally {
  std::size_t printed = 0;    // in this run
  std::size_t before = 0;     // found in the journal
  std::size_t uncertain = 0;  // may have printed: left for the user to choose
  std::size_t skipped = 0;    // at the pause prompt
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

// One run of the checked batch, step by step: the journal, the printer, what the journal means
// for it, each envelope, the printer's end, the summary.
class BatchRun {
 public:
  BatchRun(EnvelopeBatch& batch, const Options& options, const EnvelopeSettings& settings, const CheckResult& check)
      : batch_(batch), options_(options), settings_(settings), check_(check), printerOfRun_(PrinterOf(std::getenv("LPT1"))) {}

  int Go() {
    if (!OpenJournal() || !PreparePrinter() || !BeginRun()) return EXIT_FAILURE;
    SettleEarlierJobs();
    TellBeforeRun();
    PrintEach();
    FinishPrinter();
    return Summarise();
  }

 private:
  bool OpenJournal() {
    try {
      chosenJournal_ = !options_.journal.empty();
      const std::vector<std::string> book = BookNames(options_.files);
      const std::string path =
          chosenJournal_ ? options_.journal : Journal::DefaultPath(batch_.FirstFolder(), book, Journal::Use::Run);
      journal_.emplace(path, chosenJournal_, book, InputIdentities(options_.files), Journal::Use::Run, options_.restart);
      if (journal_->TornLine() != 0)
        Say("journal " + Printable(path) + ": line " + std::to_string(journal_->TornLine()) +
            " was cut short when a run ended while writing it; ignored");
      return true;
    } catch (const InputError& e) {
      Say(e.what());
      return false;
    }
  }

  bool PreparePrinter() {
    if (options_.pause) {
      try {
        pause_.emplace(stop_.Descriptor());
      } catch (const InputError& e) {
        Say(e.what());
        return false;
      }
    }
    choice_ = platform::ChoosePrinterPort(std::getenv("LPT1"));
    port_ = choice_.port.get();
    try {
      // An LPT1 value that can never print: before the first envelope.
      LinePrinter(*choice_.port, choice_.usable).CheckSetting();
    } catch (const Failure& f) {
      Say(f.Detail());
      return false;
    }
    // A printer's journal says "sent" before an envelope's last byte; a file needs no such line.
    if (!printerOfRun_.wholeFile) {
      watch_.emplace(*port_);
      port_ = &*watch_;
    }
    run_.emplace(*port_);
    full_.emplace(options_.fullQueueWait, stop_.Descriptor());
    return true;
  }

  // The run's line in the journal, and room for the rest: a full disk shows now.
  bool BeginRun() {
    try {
      std::string lines = RunLine(static_cast<std::int64_t>(std::time(nullptr)), printerOfRun_.identity, check_.selected);
      if (options_.restart) lines += RestartLine();
      journal_->Append(lines, Journal::Durability::Now);
      journal_->Reserve(2 * check_.selected);
    } catch (const InputError& e) {
      Say(e.what());
      return false;
    }
    plan_.emplace(options_.restart ? JournalState{} : journal_->State(), printerOfRun_, options_);
    return true;
  }

  // Jobs of earlier runs whose outcome was not known, asked of the printer by their keys: one
  // it holds counts as printed, one it never had (or gave up) prints again.
  void SettleEarlierJobs() {
    const std::vector<std::string> jobKeys = plan_->UncertainJobKeys();
    if (jobKeys.empty()) return;
    const std::vector<platform::JobFate> fates = port_->FatesOf(jobKeys);
    std::map<std::string, platform::JobFate> fateOf;
    for (std::size_t k = 0; k < jobKeys.size() && k < fates.size(); ++k) fateOf[jobKeys[k]] = fates[k];
    try {
      for (const auto& [key, entry] : journal_->State().entries.at(printerOfRun_.identity)) {
        const auto found = fateOf.find(entry.jobKey);
        if (entry.jobKey.empty() || found == fateOf.end() || found->second == platform::JobFate::Unknown) continue;
        const EntryState state = found->second == platform::JobFate::Kept ? EntryState::Done : EntryState::Failed;
        journal_->Append(EntryLine(state, key, entry.record), Journal::Durability::Kernel);
        plan_->Settle(key, state);
      }
      journal_->Sync();
    } catch (const InputError& e) {
      Say(e.what());
    }
  }

  void TellBeforeRun() {
    std::vector<JournalPlan::OtherRun> others;
    if (!chosenJournal_ && !printerOfRun_.wholeFile && plan_->Empty())
      others = UnfinishedOtherRuns(journal_->Path(), printerOfRun_.identity);
    const JournalPlan::Survey survey = plan_->Look(batch_, settings_, others);
    for (const auto& line : survey.notices) Say(line);
    for (const auto& other : others) {
      if (other.shared > 0) Say(OtherRunLine(other, printerOfRun_.identity));
    }
  }

  void PrintEach() {
    progress_.emplace(!options_.pause && ::isatty(STDERR_FILENO) == 1, check_.selected);
    EnvelopeKeys keys(settings_, batch_.Sender());
    std::size_t position = 0;
    batch_.ForEach(
        [&](const BatchItem& item) {
          const Envelope& e = *item.envelope;
          if (e.state != Envelope::State::Ready) return true;
          const EnvelopeKey key = keys.Next(e);
          if (!options_.only.Contains(item.record)) return true;
          ++position;
          switch (plan_->Of(key, item.record)) {
            case Verdict::PrintedBefore: ++tally_.before; return true;
            case Verdict::Uncertain: ++tally_.uncertain; return true;
            case Verdict::Print: break;
          }
          if (stop_.Asked()) {
            tally_.stopped = true;
            return false;
          }
          progress_->Show(position, e.name, tally_.printed);
          if (pause_) {
            const auto answer = pause_->Ask(position, check_.selected, Printable(e.name));
            if (answer == PausePrompt::Answer::Skip) {
              ++tally_.skipped;
              return true;
            }
            if (answer == PausePrompt::Answer::Stop) {
              tally_.stopped = true;
              return false;
            }
          }
          return PrintOne(item, key, position);
        },
        [&](const std::string& problem) { tally_.failure = problem; });
  }

  // The envelope's bytes, counted first through the same print job, so that the journal says
  // "sent" before the last of them goes out.
  std::size_t BytesOf(const MergedEnvelope& envelope) {
    counter_.Print(settings_, envelope);
    return capture_.Take().size();
  }

  bool PrintOne(const BatchItem& item, const EnvelopeKey& key, std::size_t position) {
    const Envelope& e = *item.envelope;
    bool sent = false;
    try {
      const MergedEnvelope job = batch_.JobOf(e);
      if (watch_) {
        watch_->Arm(BytesOf(job), [&] {
          const std::string jobKey = port_->JobKey();
          journal_->Append(EntryLine(EntryState::Sent, key, item.record, jobKey), Journal::Durability::Kernel);
          if (!jobKey.empty()) jobsOfRun_[jobKey] = {key, item.record};
          sent = true;
        });
      }
      places_.Add(item);
      PrintWhenThereIsRoom(*run_, settings_, job, *full_, [&](const Failure& f) {
        // The first wait of an envelope is told where no progress line tells it.
        if (full_->Waited().count() == 0 && !progress_->Shown()) {
          Say("envelope " + std::to_string(position) + " of " + std::to_string(check_.selected) + " (" +
              RecordPlace(*item.file, item.line, item.record, e.name) + "): " + f.Detail() + "; waiting");
        }
        progress_->ShowWaiting(position, e.name, WaitingNote(*full_));
      });
      if (const std::string jobKey = run_->JobKey(); !jobKey.empty()) jobsOfRun_[jobKey] = {key, item.record};
      if (printerOfRun_.wholeFile) {
        fileEntries_ += EntryLine(EntryState::Done, key, item.record);  // once the file is on disk
      } else if (port_->LastJobUncertain()) {
        journal_->Append(EntryLine(EntryState::Uncertain, key, item.record, port_->JobKey()), Journal::Durability::Now);
        ++tally_.uncertain;
        tally_.failure = MayHavePrintedLine(item.record, e.name, EntryState::Uncertain);
        return false;
      } else {
        journal_->Append(EntryLine(EntryState::Done, key, item.record), Journal::Durability::Soon);
      }
    } catch (const Failure& f) {
      RecordUnfinished(item, key, sent);
      if (full_->Stopped()) {  // asked to stop while a full queue was waited for
        tally_.stopped = true;
        return false;
      }
      tally_.failure = "envelope " + std::to_string(position) + " of " + std::to_string(check_.selected) + " (" +
                       RecordPlace(*item.file, item.line, item.record, e.name) + "): " + f.Detail();
      return false;
    } catch (const InputError& j) {
      tally_.failure = j.what();
      return false;
    }
    ++tally_.printed;
    return true;
  }

  // A failed envelope whose last byte went out: uncertain if the printer says it may have it.
  void RecordUnfinished(const BatchItem& item, const EnvelopeKey& key, bool sent) {
    if (!sent) return;
    const bool uncertain = port_->LastJobUncertain();
    if (uncertain) ++tally_.uncertain;
    try {
      journal_->Append(EntryLine(uncertain ? EntryState::Uncertain : EntryState::Failed, key, item.record, port_->JobKey()), Journal::Durability::Now);
    } catch (const InputError& e) {
      Say(e.what());
    }
  }

  void FinishPrinter() {
    try {
      run_->Idle();
    } catch (const Failure& f) {
      if (!tally_.failure) tally_.failure = f.Detail();
      if (printerOfRun_.wholeFile) {  // the file was not written: none of its envelopes is on disk
        fileEntries_.clear();
        tally_.printed = 0;
      }
    }
    run_->Close();
    progress_->Clear();
    try {
      if (!fileEntries_.empty()) journal_->Append(fileEntries_, Journal::Durability::Now);
    } catch (const InputError& e) {
      if (!tally_.failure) tally_.failure = e.what();
    }
    // The jobs the printer gave up on after all were not printed: the next run prints them.
    // The printer's end-of-run lines tell of each.
    for (const platform::LostJob& lost : run_->LostJobs()) {
      const auto job = jobsOfRun_.find(lost.jobKey);
      if (job == jobsOfRun_.end()) continue;
      const auto& [key, record] = job->second;
      if (!tally_.failure) tally_.failure = "the printer gave up on a job it had taken";
      if (tally_.printed > 0) --tally_.printed;
      try {
        journal_->Append(EntryLine(EntryState::Failed, key, record), Journal::Durability::Now);
      } catch (const InputError& e) {
        Say(e.what());
      }
    }
    // Where spooled jobs wait (a paused queue) and what may print wrong, one line each.
    SayLines(places_.Named(run_->EndOfRunReport()));
  }

  // Any failure, any envelope left (uncertain ones too): status 1.
  int Summarise() {
    std::string summary = Envelopes(tally_.printed) + " printed to " + run_->Destination();
    if (tally_.before > 0) summary += ", " + std::to_string(tally_.before) + " printed before";
    const std::size_t remain = check_.selected - tally_.before - tally_.printed;
    if (tally_.failure) Say(*tally_.failure);
    try {
      journal_->Append(EndLine(remain), Journal::Durability::Now);
    } catch (const InputError& e) {
      Say(e.what());
      tally_.failure = e.what();
    }
    if (remain == 0) {
      Say(summary);
      return tally_.failure ? EXIT_FAILURE : EXIT_SUCCESS;
    }
    if (tally_.skipped > 0) summary += ", " + std::to_string(tally_.skipped) + " skipped";
    if (tally_.uncertain > 0) summary += ", " + std::to_string(tally_.uncertain) + " may have printed (--only prints them again)";
    const std::size_t notPrinted = remain - tally_.uncertain;
    if (notPrinted > 0 || tally_.uncertain == 0) {
      summary += "; " + std::to_string(notPrinted) + " not printed";
      if (tally_.stopped) summary = "stopped: " + summary;
      Say(summary + " (the same command prints " + (notPrinted == 1 ? "it" : "them") + ")");
    } else {
      Say(tally_.stopped ? "stopped: " + summary : summary);
    }
    return EXIT_FAILURE;
  }

  EnvelopeBatch& batch_;
  const Options& options_;
  const EnvelopeSettings& settings_;
  const CheckResult& check_;
  const PrinterOfRun printerOfRun_;
  bool chosenJournal_ = false;
  std::optional<Journal> journal_;
  std::optional<JournalPlan> plan_;
  StopRequest stop_;
  std::optional<PausePrompt> pause_;
  platform::PrinterPortChoice choice_;
  platform::PrinterPort* port_ = nullptr;
  std::optional<FinalByteWatch> watch_;
  std::optional<EnvelopeRun> run_;
  std::optional<FullQueueWait> full_;  // a print queue that takes no more jobs for now
  platform::CapturePort capture_;
  EnvelopeRun counter_{capture_};
  std::optional<ProgressLine> progress_;
  std::string fileEntries_;  // a file's envelopes, recorded once the file holds them
  std::map<std::string, std::pair<EnvelopeKey, std::size_t>> jobsOfRun_;  // by the key of each job handed on
  WarningPlaces places_;  // and where each came from, for the printer's warnings
  Tally tally_;
};

}  // namespace

int PrintBatch(EnvelopeBatch& batch, const Options& options, const EnvelopeSettings& settings, const CheckResult& check) {
  return BatchRun(batch, options, settings, check).Go();
}

}  // namespace envelope::merge
