// Every envelope of the run's inputs, in order, numbered from 1 across the files: each record
// read, made into its envelope and handed on with where it came from. The inputs are read
// from their start on every pass, so that no more than one record is held at a time.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "job/print_job.hpp"
#include "merge/envelopes/envelope_builder.hpp"
#include "merge/input/input_file.hpp"
#include "merge/command_line/merge_options.hpp"

namespace envelope::merge {

struct BatchItem {
  std::size_t record = 0;  // from 1, over all inputs
  const std::string* file = nullptr;
  std::size_t line = 0;
  const Envelope* envelope = nullptr;
};

class EnvelopeBatch {
 public:
  // Opens every input (InputError when one cannot be).
  explicit EnvelopeBatch(const Options& options);
  ~EnvelopeBatch();

  // Calls `each` for every record until it returns false. `problem` gets what is wrong with an
  // input as a whole ("FILE: --line 2: no field ..."); the pass goes on with the next input.
  // Returns false when `each` stopped it.
  bool ForEach(const std::function<bool(const BatchItem&)>& each, const std::function<void(const std::string&)>& problem);

  const std::string& FirstFolder() const { return files_.front()->Folder(); }
  // The sender's address of --from (empty without it), read when the batch is made.
  const std::vector<SetLine>& Sender() const { return sender_; }
  // The print job's lines of a ready envelope, with the sender's address.
  MergedEnvelope JobOf(const Envelope& envelope) const;
  // Whether one of the inputs is the file of this device and inode.
  bool ReadsFile(dev_t device, ino_t inode) const;

 private:
  const Options& options_;
  std::vector<std::unique_ptr<InputFile>> files_;
  EnvelopeBuilder builder_;
  std::vector<SetLine> sender_;
};

}  // namespace envelope::merge
