// Fuzz target: any bytes read as a journal are read or refused with the line that is wrong;
// nothing crashes, no number sizes anything, and what is read is written back to lines that
// read the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "merge/run/journal_text.hpp"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "journal_fuzz: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace envelope::merge;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const JournalReading reading = ReadJournalText(text);
  if (!reading.state) {
    Check(reading.line >= 1 && reading.line <= size + 1, "a damaged line past the text");
    Check(!reading.problem.empty(), "damaged without saying why");
    return 0;
  }
  Check(reading.tornLine == 0 || (size > 0 && text.back() != '\n'), "a torn line in a text ending in a line end");
  // Each printer's entries, written again under one run line of their own, read back the same.
  std::string again = JournalHeading() + BookLine(reading.state->book);
  for (const auto& [printer, entries] : reading.state->entries) {
    Check(!printer.empty(), "entries of no printer");
    again += RunLine(0, printer, kMostRecords);
    for (const auto& [key, entry] : entries) {
      Check(entry.record >= 1 && entry.record <= kMostRecords, "a record number out of range");
      again += EntryLine(entry.state, key, entry.record, entry.jobKey);
    }
  }
  const JournalReading back = ReadJournalText(again);
  Check(back.state.has_value(), "written lines do not read back");
  const auto& book = back.state->book;
  Check(book.size() <= reading.state->book.size() && std::equal(book.begin(), book.end(), reading.state->book.begin()),
        "the book changed on the way back");
  for (const auto& [printer, entries] : reading.state->entries) {
    for (const auto& [key, entry] : entries) {
      const JournalEntry* found = back.state->Find(printer, key);
      Check(found != nullptr && found->state == entry.state && found->record == entry.record, "an entry changed on the way back");
      const bool keyed = entry.state == EntryState::Sent || entry.state == EntryState::Uncertain;
      Check(!keyed || found->jobKey == entry.jobKey, "a job key changed on the way back");
    }
  }
  return 0;
}
