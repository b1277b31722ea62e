#include "merge/run/next_run_view.hpp"

#include <cstdlib>
#include <vector>

#include "merge/run/journal.hpp"
#include "merge/command_line/messages.hpp"

namespace envelope::merge {

NextRunView::NextRunView(EnvelopeBatch& batch, const Options& options, const EnvelopeSettings* settings) : options_(options) {
  if (settings == nullptr || options.restart) return;
  const PrinterOfRun printer = PrinterOf(std::getenv("LPT1"));
  const bool chosen = !options.journal.empty();
  const std::vector<std::string> book = BookNames(options.files);
  const std::string path = chosen ? options.journal : Journal::DefaultPath(batch.FirstFolder(), book, Journal::Use::Look);
  const Journal journal(path, chosen, book, InputIdentities(options.files), Journal::Use::Look, false);
  if (journal.TornLine() != 0) Say("journal " + Printable(path) + ": line " + std::to_string(journal.TornLine()) + " was cut short; ignored");
  keys_.emplace(*settings, batch.Sender());
  plan_.emplace(journal.State(), printer, options);
  if (plan_->Empty()) return;
  std::vector<JournalPlan::OtherRun> none;
  for (const auto& line : plan_->Look(batch, *settings, none).notices) Say(line);
}

bool NextRunView::Prints(const BatchItem& item) {
  if (item.envelope->state != Envelope::State::Ready) return false;
  if (!plan_) return options_.only.Contains(item.record);
  const EnvelopeKey key = keys_->Next(*item.envelope);
  if (!options_.only.Contains(item.record)) return false;
  switch (plan_->Of(key, item.record)) {
    case Verdict::PrintedBefore: ++before_; return false;
    case Verdict::Uncertain: ++uncertain_; return false;
    case Verdict::Print: break;
  }
  return true;
}

std::string NextRunView::Counts() const {
  if (before_ == 0 && uncertain_ == 0) return {};
  return "; " + std::to_string(before_) + " printed before, " + std::to_string(uncertain_) + " may have printed (" +
         Printable(plan_->Printer().identity) + ")";
}

}  // namespace envelope::merge
