// The journal file of a book: what each run printed, kept so that the same command run again
// prints what is left (journal_text.hpp says what its lines hold). A run holds it locked from
// start to end and appends to it; a dry run or preview only reads it. A journal that could be
// changed by someone else (another user's, one others may write, one in a folder others may
// swap it in), one of the run's own inputs, or a damaged one is refused, never silently begun
// anew.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "merge/run/journal_text.hpp"
#include "platform/unique_fd.hpp"

namespace envelope::merge {

// A 64-bit FNV-1a hash, fed piece by piece: what names a journal and keys an envelope.
class ContentHash {
 public:
  void Add(std::string_view bytes);
  void Add(std::size_t number);
  std::uint64_t Value() const { return value_; }
  std::string Hex() const;

 private:
  std::uint64_t value_ = 0xcbf29ce484222325ULL;
};

// A file by device and inode: an input, to be told apart from the journal through any link.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  std::string name;
};

class Journal {
 public:
  enum class Use : std::uint8_t { Run, Look };

  // The journal's default file: .envelope-merge/HASH in `folder` (the first input's), HASH of
  // the book's names. For a run the folder is made, readable by its owner only.
  static std::string DefaultPath(const std::string& folder, const std::vector<std::string>& book, Use use);

  // Opens the journal at `path` (`chosen`: given with --journal) for `use`; a run creates it,
  // locks it and, with `restart`, begins it anew when it cannot be read. Throws InputError
  // naming it (and --journal) when it cannot be used.
  Journal(std::string path, bool chosen, const std::vector<std::string>& book, const std::vector<FileIdentity>& inputs,
          Use use, bool restart);

  const JournalState& State() const { return state_; }
  const std::string& Path() const { return path_; }
  // A last line cut short by an earlier run (ignored), from 1; 0 when there was none.
  std::size_t TornLine() const { return tornLine_; }

  // Makes room for about `lines` more lines, so that a full disk is found before the first
  // envelope (InputError).
  void Reserve(std::size_t lines);
  // How soon appended lines must be on the disk. The kernel keeps every line written, whatever
  // ends the program; only a crash of the system loses lines not yet on the disk. Soon: within
  // kSyncInterval of the last time, which costs a printer taking an envelope a second or more
  // one sync per envelope, and a run of envelopes at memory speed a few syncs a second.
  enum class Durability : std::uint8_t { Kernel, Soon, Now };
  static constexpr std::chrono::milliseconds kSyncInterval{50};

  // Appends a line (or several). A failed write, or a journal deleted during the run, throws
  // InputError.
  void Append(const std::string& lines, Durability durability);
  void Sync();

 private:
  [[noreturn]] void Fail(const std::string& what) const;
  [[noreturn]] void FailDamaged(const JournalReading& reading) const;
  void CheckFolder(bool chosen) const;
  void OpenForRun(const std::vector<FileIdentity>& inputs, bool restart, const std::vector<std::string>& book);
  void OpenToLook(const std::vector<FileIdentity>& inputs);
  void CheckOpened(const std::vector<FileIdentity>& inputs) const;
  std::string ReadAll() const;

  std::string path_;
  platform::UniqueFd fd_;
  JournalState state_;
  std::size_t tornLine_ = 0;
  std::chrono::steady_clock::time_point lastSync_{};
};

// The identities of the inputs (standard input for "-"), for Journal and the outputs' checks.
std::vector<FileIdentity> InputIdentities(const std::vector<std::string>& names);
// The names that make the book: each input's real path ("-" as it is).
std::vector<std::string> BookNames(const std::vector<std::string>& names);

}  // namespace envelope::merge
