// The journal's text, without any file: its lines read into what they say, and each kind of
// line written. One line per fact, appended in order, later lines winning:
//   envelope-merge journal 2              the first line
//   book NAME...                          the inputs it was made for
//   run TIME PRINTER SELECTED             a run begins (seconds since 1970, the printer, how many)
//   sent KEY RECORD [JOBKEY]              the envelope's last byte is about to go out
//   done KEY RECORD                       the printer took it
//   uncertain KEY RECORD [JOBKEY]         it may have printed: the printer did not confirm it
//   failed KEY RECORD                     it did not print
//   forget KEY                            print it again
//   restart                               forget this printer's envelopes before this line
//   end LEFT                              the run ended with LEFT envelopes not printed
// Entries belong to the printer of the run line above them. Fields are percent-encoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace envelope::merge {

inline constexpr std::size_t kLongestJournalLine = 65536;
// A printer named by more than this is named by a hash of its name, so that its lines fit.
inline constexpr std::size_t kLongestPrinterName = 1024;
inline constexpr std::uint64_t kMostRecords = 1'000'000'000'000ULL;

// What an envelope carries (the settings and its lines), hashed, and which of the identical
// envelopes of the book it is (from 1).
struct EnvelopeKey {
  std::uint64_t hash = 0;
  std::uint64_t occurrence = 1;
  bool operator==(const EnvelopeKey&) const = default;
  std::string Text() const;  // "0123456789abcdef.1"
  static std::optional<EnvelopeKey> Parse(std::string_view text);
};

struct EnvelopeKeyHash {
  std::size_t operator()(const EnvelopeKey& key) const { return key.hash ^ (key.occurrence * 0x9e3779b97f4a7c15ULL); }
};

enum class EntryState : std::uint8_t { Sent, Done, Uncertain, Failed };

struct JournalEntry {
  EntryState state = EntryState::Done;
  std::uint64_t record = 0;
  std::string jobKey;       // Sent, Uncertain: the printer's own key of the job, when it has one
  std::int64_t runTime = 0; // of the run that wrote it
};

struct JournalRun {
  std::int64_t time = 0;
  std::string printer;
  std::uint64_t selected = 0;
  std::optional<std::uint64_t> left;  // from its end line: none when it did not end normally
};

// What a journal holds.
struct JournalState {
  std::vector<std::string> book;
  std::vector<JournalRun> runs;
  // Per printer, each envelope's latest entry.
  std::unordered_map<std::string, std::unordered_map<EnvelopeKey, JournalEntry, EnvelopeKeyHash>> entries;

  const JournalEntry* Find(const std::string& printer, const EnvelopeKey& key) const;
  // The latest run to `printer`, if any.
  const JournalRun* LastRun(const std::string& printer) const;
};

struct JournalReading {
  std::optional<JournalState> state;  // none: damaged
  std::size_t line = 0;               // damaged: the line (from 1) ...
  std::string problem;                // ... and what is wrong with it
  std::size_t tornLine = 0;           // a last line without its line end, ignored (0: none)
};

// An empty text is an empty journal.
JournalReading ReadJournalText(std::string_view text);

std::string EncodeField(std::string_view text);
std::string JournalHeading();
// The names that fit in one line, in order; the others are left out (they only inform).
std::string BookLine(const std::vector<std::string>& names);
std::string RunLine(std::int64_t time, const std::string& printer, std::uint64_t selected);
std::string EntryLine(EntryState state, const EnvelopeKey& key, std::uint64_t record, const std::string& jobKey = {});
std::string ForgetLine(const EnvelopeKey& key);
std::string RestartLine();
std::string EndLine(std::uint64_t left);

}  // namespace envelope::merge
