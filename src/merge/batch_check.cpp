#include "merge/batch_check.hpp"

#include "merge/messages.hpp"

namespace envelope::merge {
namespace {

// The first kErrorsListed lines of a kind, then how many more.
class ListedLines {
 public:
  void Add(const std::string& line) {
    if (++count_ <= kErrorsListed) Say(line);
  }
  std::size_t Count() const { return count_; }
  std::size_t Unlisted() const { return count_ > kErrorsListed ? count_ - kErrorsListed : 0; }

 private:
  std::size_t count_ = 0;
};

}  // namespace

CheckResult CheckBatch(EnvelopeBatch& batch, const Options& options, const EnvelopeSettings& /*settings*/) {
  CheckResult result;
  ListedLines errors;
  ListedLines notices;
  batch.ForEach(
      [&](const BatchItem& item) {
        const Envelope& e = *item.envelope;
        const std::string place = RecordPlace(*item.file, item.line, item.record, e.name);
        switch (e.state) {
          case Envelope::State::Invalid:
            errors.Add(place + ": " + Printable(e.problem));
            break;
          case Envelope::State::NoAddress:
            notices.Add(place + ": no address, not printed");
            break;
          case Envelope::State::Ready:
            if (options.only.Contains(item.record)) ++result.selected;
            break;
        }
        return true;
      },
      [&](const std::string& problem) { errors.Add(Printable(problem)); });
  if (notices.Unlisted() > 0) Say("and " + std::to_string(notices.Unlisted()) + " more records without an address");
  if (errors.Unlisted() > 0) Say("and " + std::to_string(errors.Unlisted()) + " more errors");
  result.errors = errors.Count();
  return result;
}

}  // namespace envelope::merge
