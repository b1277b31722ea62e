// What the journal means for the printer LPT1 names: for each envelope whether the run prints
// it, and what the user is told before it begins. The run, the dry run and the preview share
// it, so that what the two show is what the run does.
//   A file (file:, pdf:) spends no paper: every run writes it whole, every chosen envelope once
//   in book order, whatever the journal holds.
//   A printer (a device, socket://, cups:): an envelope it took is not printed again; one whose
//   outcome is not known ("uncertain": the run ended, or the printer fell silent, once it had
//   the whole envelope) is printed only when --only names it; --reprint prints the named ones
//   again; anything else is printed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "job/envelope_settings.hpp"
#include "merge/run/envelope_batch.hpp"
#include "merge/run/journal_text.hpp"
#include "merge/command_line/merge_options.hpp"

namespace envelope::merge {

struct PrinterOfRun {
  std::string identity;  // what names it in the journal: "socket://127.0.0.1:9100", "file:out.prn"
  bool wholeFile = false;
};

// `lpt1Value` is getenv("LPT1").
PrinterOfRun PrinterOf(const char* lpt1Value);

enum class Verdict : std::uint8_t { Print, PrintedBefore, Uncertain };

class JournalPlan {
 public:
  JournalPlan(const JournalState& state, PrinterOfRun printer, const Options& options);

  const PrinterOfRun& Printer() const { return printer_; }
  Verdict Of(const EnvelopeKey& key, std::size_t record) const;
  // The job keys of the uncertain envelopes, and what the printer then says of each.
  std::vector<std::string> UncertainJobKeys() const;
  // Counts an envelope as `state` from now on; the journal line is the caller's.
  void Settle(const EnvelopeKey& key, EntryState state);
  const JournalEntry* EntryOf(const EnvelopeKey& key) const;
  bool Empty() const { return entries_.empty(); }

  // Another book's run to the same printer that did not finish, with the envelopes it printed.
  struct OtherRun {
    std::string path;
    std::string book;
    std::int64_t time = 0;
    std::unordered_set<EnvelopeKey, EnvelopeKeyHash> done;
    std::size_t shared = 0;  // of them, how many this book holds too
  };
  // One pass over the batch: how many of the chosen envelopes print, were printed before, are
  // uncertain; the lines to tell before the run; for each of `others`, how many it shares.
  struct Survey {
    std::size_t toPrint = 0;
    std::size_t before = 0;
    std::size_t uncertain = 0;
    std::vector<std::string> notices;
  };
  Survey Look(EnvelopeBatch& batch, const EnvelopeSettings& settings, std::vector<OtherRun>& others) const;

 private:
  PrinterOfRun printer_;
  const Options& options_;
  std::unordered_map<EnvelopeKey, JournalEntry, EnvelopeKeyHash> entries_;  // this printer's
  std::optional<JournalRun> lastRun_;
};

// "envelope 14 (Order Desk) may have printed: WHY; --only 14 prints it again", WHY by how the
// envelope's run ended (`state`: Sent or Uncertain).
std::string MayHavePrintedLine(std::size_t record, const std::string& name, EntryState state);

// "2027-01-02 09:30", local time.
std::string RunTime(std::int64_t time);

// Where a run to the default journal of a new book is told of another book's: the journals
// beside it whose last run to the same printer did not finish.
std::vector<JournalPlan::OtherRun> UnfinishedOtherRuns(const std::string& journalPath, const std::string& printer);
// The line for one that shares envelopes with this book.
std::string OtherRunLine(const JournalPlan::OtherRun& other, const std::string& printer);

}  // namespace envelope::merge
