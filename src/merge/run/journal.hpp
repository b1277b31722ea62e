// Which envelopes of a run have been printed: one file per input and settings, a first line
// naming the content it belongs to, then one line per envelope whose job completed, each
// written and fsynced before the next envelope begins. Run again after a failure and the
// envelopes it holds are not printed twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/unique_fd.hpp"

namespace envelope::merge {

// A 64-bit FNV-1a hash, fed piece by piece: what names a journal after its content.
class ContentHash {
 public:
  void Add(std::string_view bytes);
  void Add(std::size_t number);
  std::string Hex() const;

 private:
  std::uint64_t value_ = 0xcbf29ce484222325ULL;
};

class Journal {
 public:
  // The journal's default file: .envelope-merge/HASH beside the first input (the folder is
  // made, readable by its owner only).
  static std::string DefaultPath(const std::string& folder, const std::string& hash);

  // Opens or creates the journal at `path` for the content `hash`; `restart` forgets what it
  // holds. A journal of other content, or one that cannot be read or written, throws
  // InputError saying so.
  Journal(const std::string& path, const std::string& hash, bool restart);

  bool Holds(std::size_t record) const { return record < done_.size() && done_[record]; }
  std::size_t Count() const { return count_; }
  // Records the envelope and makes it durable; throws InputError when that fails.
  void Record(std::size_t record);
  // Takes an envelope back (the printer gave its job up after all): the next run prints it.
  void Forget(std::size_t record);
  const std::string& Path() const { return path_; }

 private:
  void Write(const std::string& text);
  void Mark(std::size_t record, bool done);

  std::string path_;
  platform::UniqueFd fd_;
  std::vector<bool> done_;
  std::size_t count_ = 0;
};

}  // namespace envelope::merge
