#include "merge/run/envelope_batch.hpp"

#include "merge/input/input_error.hpp"
#include "merge/input/input_records.hpp"
#include "merge/envelopes/sender_address.hpp"

namespace envelope::merge {

EnvelopeBatch::EnvelopeBatch(const Options& options)
    : options_(options),
      builder_(options.templates, options.address, options.transliterate, options.rules, options.symbolSets) {
  for (const std::string& name : options.files)
    files_.push_back(std::make_unique<InputFile>(name, options.inputLimit, options.encoding));
  if (!options.from.empty()) {
    codepage::LineEncoder encoder(options.symbolSets, options.transliterate);
    sender_ = ReadSenderAddress(options.from, options.encoding, encoder);
  }
}

MergedEnvelope EnvelopeBatch::JobOf(const Envelope& envelope) const {
  MergedEnvelope job;
  for (int k = 0; k < kAddressLineCount; ++k) job.lines[k] = {envelope.lines[k], envelope.sets[k]};
  job.sender = sender_;
  return job;
}

EnvelopeBatch::~EnvelopeBatch() = default;

bool EnvelopeBatch::ForEach(const std::function<bool(const BatchItem&)>& each,
                            const std::function<void(const std::string&)>& problem) {
  std::size_t record = 0;
  for (const auto& file : files_) {
    try {
      InputRecords input(*file, options_.encoding, options_.address, options_.format);
      if (const std::string wrong = builder_.UseFields(input.FieldNames(), input.Kind()); !wrong.empty()) {
        problem(file->Name() + ": " + wrong);
        continue;
      }
      AddressRecord r;
      while (input.Reader().Next(r)) {
        const Envelope envelope = builder_.Build(r);
        const BatchItem item{++record, &file->Name(), r.line, &envelope};
        if (!each(item)) return false;
      }
    } catch (const InputError& e) {
      problem(e.what());
    }
  }
  return true;
}
bool EnvelopeBatch::ReadsFile(dev_t device, ino_t inode) const {
  for (const auto& file : files_) {
    if (file->IsFile(device, inode)) return true;
  }
  return false;
}

}  // namespace envelope::merge
