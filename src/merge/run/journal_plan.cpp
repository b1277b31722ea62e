#include "merge/run/journal_plan.hpp"

#include <dirent.h>

#include <ctime>
#include <memory>

#include "merge/run/batch_check.hpp"
#include "merge/run/envelope_keys.hpp"
#include "merge/input/input_error.hpp"
#include "merge/run/journal.hpp"
#include "merge/command_line/messages.hpp"
#include "platform/path_folder.hpp"
#include "platform/printer/printer_target.hpp"

namespace envelope::merge {
namespace {

using Kind = platform::PrinterTarget::Kind;

std::string Plural(std::size_t n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// Why an uncertain envelope may have printed, by how its run ended.
const char* WhyUncertain(EntryState state) {
  return state == EntryState::Sent ? "the run ended while the printer took it" : "the printer did not confirm it";
}

PrinterOfRun NamedWithin(PrinterOfRun printer) {
  if (printer.identity.size() <= kLongestPrinterName) return printer;
  ContentHash hash;
  hash.Add(printer.identity);
  printer.identity = "a printer named at length, " + hash.Hex();
  return printer;
}

PrinterOfRun PrinterOfTarget(const char* lpt1Value) {
  const platform::PrinterTarget target = platform::ParsePrinterTarget(lpt1Value);
  static constexpr const char* kFormats[] = {"auto", "pcl", "pdf"};
  const std::string media = target.media ? "?media=" + *target.media : "";
  switch (target.kind) {
    case Kind::DefaultDevice: return {"the default printer device", false};
    case Kind::Device: return {target.path, false};
    case Kind::Socket: {
      const bool v6 = target.host.find(':') != std::string::npos;
      return {"socket://" + (v6 ? "[" + target.host + "]" : target.host) + ":" + std::to_string(target.port), false};
    }
    case Kind::File: return {"file:" + target.path, true};
    case Kind::Pdf: return {"pdf:" + target.path + media, true};
    case Kind::Cups:
      return {"cups:" + target.queue + (target.instance.empty() ? "" : "/" + target.instance) + "?format=" +
                  kFormats[static_cast<int>(target.format)] + (target.media ? "&media=" + *target.media : ""),
              false};
    case Kind::Ipp: return {target.path + media, false};
    case Kind::Invalid: break;
  }
  return {lpt1Value == nullptr ? "" : lpt1Value, false};
}

}  // namespace

PrinterOfRun PrinterOf(const char* lpt1Value) { return NamedWithin(PrinterOfTarget(lpt1Value)); }

std::string MayHavePrintedLine(std::size_t record, const std::string& name, EntryState state) {
  return "envelope " + std::to_string(record) + (name.empty() ? "" : " (" + Printable(name) + ")") + " may have printed: " +
         WhyUncertain(state) + "; --only " + std::to_string(record) + " prints it again";
}

std::string RunTime(std::int64_t time) {
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm local{};
  char text[32] = "?";
  if (::localtime_r(&t, &local) != nullptr) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

JournalPlan::JournalPlan(const JournalState& state, PrinterOfRun printer, const Options& options)
    : printer_(std::move(printer)), options_(options) {
  if (const auto found = state.entries.find(printer_.identity); found != state.entries.end()) entries_ = found->second;
  if (const JournalRun* run = state.LastRun(printer_.identity)) lastRun_ = *run;
}

const JournalEntry* JournalPlan::EntryOf(const EnvelopeKey& key) const {
  const auto found = entries_.find(key);
  return found == entries_.end() ? nullptr : &found->second;
}

Verdict JournalPlan::Of(const EnvelopeKey& key, std::size_t record) const {
  if (printer_.wholeFile) return Verdict::Print;
  const JournalEntry* entry = EntryOf(key);
  if (entry == nullptr) return Verdict::Print;
  const bool named = !options_.only.All() && options_.only.Contains(record);
  switch (entry->state) {
    case EntryState::Done: return options_.reprint && named ? Verdict::Print : Verdict::PrintedBefore;
    case EntryState::Sent:
    case EntryState::Uncertain: return named ? Verdict::Print : Verdict::Uncertain;
    case EntryState::Failed: break;
  }
  return Verdict::Print;
}

std::vector<std::string> JournalPlan::UncertainJobKeys() const {
  std::vector<std::string> keys;
  for (const auto& [key, entry] : entries_) {
    if ((entry.state == EntryState::Sent || entry.state == EntryState::Uncertain) && !entry.jobKey.empty()) keys.push_back(entry.jobKey);
  }
  return keys;
}

void JournalPlan::Settle(const EnvelopeKey& key, EntryState state) { entries_[key].state = state; }

JournalPlan::Survey JournalPlan::Look(EnvelopeBatch& batch, const EnvelopeSettings& settings, std::vector<OtherRun>& others) const {
  Survey survey;
  EnvelopeKeys keys(settings, batch.Sender());
  std::size_t unlisted = 0;
  std::size_t matchedDone = 0;  // of this printer's printed envelopes, how many the book still holds
  batch.ForEach(
      [&](const BatchItem& item) {
        const Envelope& e = *item.envelope;
        if (e.state != Envelope::State::Ready) return true;
        const EnvelopeKey key = keys.Next(e);
        const JournalEntry* entry = EntryOf(key);
        if (entry != nullptr && entry->state == EntryState::Done) ++matchedDone;
        for (OtherRun& other : others) other.shared += other.done.count(key);
        if (!options_.only.Contains(item.record)) return true;
        switch (Of(key, item.record)) {
          case Verdict::Print: ++survey.toPrint; break;
          case Verdict::PrintedBefore: ++survey.before; break;
          case Verdict::Uncertain:
            if (++survey.uncertain > kErrorsListed) {
              ++unlisted;
              break;
            }
            survey.notices.push_back(MayHavePrintedLine(item.record, e.name, entry->state));
            break;
        }
        return true;
      },
      [](const std::string&) {});
  if (unlisted > 0) survey.notices.push_back("and " + Plural(unlisted, "more envelope", "more envelopes") + " that may have printed");
  if (!printer_.wholeFile && lastRun_) {
    std::size_t done = 0;
    for (const auto& [key, entry] : entries_) done += entry.state == EntryState::Done ? 1 : 0;
    if (done > matchedDone)
      survey.notices.insert(survey.notices.begin(), Plural(done - matchedDone, "address", "addresses") + " changed since the run of " +
                                                        RunTime(lastRun_->time) + "; " + std::to_string(survey.before) +
                                                        " printed then " + (survey.before == 1 ? "is" : "are") + " not printed again");
  }
  return survey;
}

std::vector<JournalPlan::OtherRun> UnfinishedOtherRuns(const std::string& journalPath, const std::string& printer) {
  std::vector<JournalPlan::OtherRun> others;
  const std::string folder = platform::FolderOf(journalPath);
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return others;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string path = folder + "/" + entry->d_name;
    if (entry->d_name[0] == '.' || path == journalPath) continue;
    try {
      const Journal journal(path, false, {}, {}, Journal::Use::Look, false);
      const JournalRun* run = journal.State().LastRun(printer);
      const auto found = journal.State().entries.find(printer);
      if (run == nullptr || run->left == std::uint64_t{0} || found == journal.State().entries.end()) continue;
      JournalPlan::OtherRun other{path, {}, run->time, {}, 0};
      for (const auto& name : journal.State().book) other.book += (other.book.empty() ? "" : ", ") + Printable(name);
      for (const auto& [key, e] : found->second) {
        if (e.state == EntryState::Done) other.done.insert(key);
      }
      if (!other.done.empty()) others.push_back(std::move(other));
    } catch (const InputError&) {
      continue;  // not one of this user's journals
    }
  }
  return others;
}

std::string OtherRunLine(const JournalPlan::OtherRun& other, const std::string& printer) {
  return "an unfinished run of " + (other.book.empty() ? std::string("another book") : other.book) + " (" + RunTime(other.time) +
         ") printed " + std::to_string(other.shared) + " of these envelopes to " + Printable(printer) +
         "; this run prints them again (--journal " + Printable(other.path) + " would leave them out)";
}

}  // namespace envelope::merge
