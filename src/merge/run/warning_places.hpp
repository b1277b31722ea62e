// Where the envelopes a printer's warning is about came from, so that the warning names the
// file, line and record ("book.csv:14: record 13 (Anna Müller) runs onto a second page of
// com10 (line 5)") instead of "envelope 13", and its hint never names the settings file
// already in use.
#pragma once

#include <string>
#include <vector>

#include "merge/run/envelope_batch.hpp"

namespace envelope::merge {

class WarningPlaces {
 public:
  // The next envelope drawn or printed; returns its number, from 1.
  int Add(const BatchItem& item);
  // A printer's end-of-run lines with each "envelope N" that begins one (N counted in the
  // order of Add) named by its place, and the hint of a settings file in use left out.
  std::string Named(const std::string& report) const;

 private:
  std::vector<std::string> places_;  // RecordPlace of each envelope
};

// Whether `file` (a settings file of examples/, relative) is the settings file in use: the
// ENV.DAT of the current directory is that file, or the current directory is its folder.
bool IsSettingsFileInUse(const std::string& file);

}  // namespace envelope::merge
