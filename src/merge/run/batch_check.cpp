#include "merge/run/batch_check.hpp"

#include "merge/command_line/messages.hpp"

namespace envelope::merge {
namespace {

// The first kErrorsListed lines of a kind, then how many more.
class ListedLines {
 public:
  // `keep`: the lines are kept for later instead of said now.
  explicit ListedLines(std::vector<std::string>* keep = nullptr) : keep_(keep) {}
  void Add(const std::string& line) {
    if (++count_ > kErrorsListed) return;
    if (keep_ != nullptr) keep_->push_back(line);
    else Say(line);
  }
  std::size_t Count() const { return count_; }
  std::size_t Unlisted() const { return count_ > kErrorsListed ? count_ - kErrorsListed : 0; }

 private:
  std::size_t count_ = 0;
  std::vector<std::string>* keep_;
};

}  // namespace

CheckResult CheckBatch(EnvelopeBatch& batch, const Options& options) {
  CheckResult result;
  ListedLines errors(options.skipBad ? &result.deferred : nullptr);
  ListedLines notices;
  batch.ForEach(
      [&](const BatchItem& item) {
        const Envelope& e = *item.envelope;
        const bool selected = options.only.Contains(item.record);
        const std::string place = RecordPlace(*item.file, item.line, item.record, e.name);
        switch (e.state) {
          case Envelope::State::Invalid:
            if (selected) errors.Add(place + ": " + Printable(e.problem));
            break;
          case Envelope::State::NoAddress:
            if (selected) notices.Add(place + ": no address, not printed");
            break;
          case Envelope::State::Ready:
            if (selected) ++result.selected;
            break;
        }
        return true;
      },
      [&](const std::string& problem) {
        ++result.inputProblems;
        Say(Printable(problem));
      });
  if (notices.Unlisted() > 0) Say("and " + std::to_string(notices.Unlisted()) + " more records without an address");
  const std::string more = "and " + std::to_string(errors.Unlisted()) + " more errors";
  if (errors.Unlisted() > 0 && options.skipBad) result.deferred.push_back(more);
  if (errors.Unlisted() > 0 && !options.skipBad) Say(more);
  result.errors = errors.Count() + result.inputProblems;
  return result;
}

void ListSkipped(const CheckResult& check) {
  if (check.deferred.empty()) return;
  const std::size_t skipped = check.errors - check.inputProblems;
  Say(std::to_string(skipped) + (skipped == 1 ? " record" : " records") + " not printed (--skip-bad):");
  for (const std::string& line : check.deferred) Say(line);
}

}  // namespace envelope::merge
