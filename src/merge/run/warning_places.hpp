// Where the envelopes a layout warning is about came from, so that the warning names the
// file, line and record ("book.csv:14: record 13 (Anna Müller) runs onto a second page of
// com10 (line 5)") and its hint never names the settings file already in use.
#pragma once

#include <string>
#include <vector>

#include "merge/run/envelope_batch.hpp"
#include "pcl/layout_warnings.hpp"

namespace envelope::merge {

class WarningPlaces {
 public:
  // The next envelope drawn or printed; returns its number, from 1.
  int Add(const BatchItem& item);
  // The names for LayoutWarningTally::Lines; valid while this lives.
  pcl::LayoutWarningNames Names() const;

 private:
  std::vector<std::string> places_;  // RecordPlace of each envelope
};

// Whether `file` (a settings file of examples/, relative) is the settings file in use: the
// ENV.DAT of the current directory is that file, or the current directory is its folder.
bool IsSettingsFileInUse(const std::string& file);

}  // namespace envelope::merge
