// What may print wrong on an envelope, read from the pages a job printed: text that ran down
// onto a second page, and lines clipped at the right edge. Printing goes on either way; these
// are for standard error, so that the user can change the settings (examples/ holds a settings
// file for each envelope paper).
//
//   std::vector<LayoutWarning> found = FindLayoutWarnings(pages);   // page by page is fine
//   std::string text = LayoutWarningLines(found, "envelope-preview");
//
// gives, for example:
//   envelope-preview: envelope 1 runs onto a second page of com10 (line 5)
//   envelope-preview: envelope 1 line 2 is clipped at the right edge after 66 characters
//   envelope-preview: settings that fit com10 with CG Times: examples/com10/ENV.DAT
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "pcl/page.hpp"

namespace envelope::pcl {

struct LayoutWarning {
  enum class Kind : std::uint8_t { RunsOntoNextPage, ClippedAtRightEdge };
  Kind kind = Kind::RunsOntoNextPage;
  int envelope = 1;    // PageSource::envelope of the page
  int line = 0;        // the first line on the next page, or the clipped line
  int characters = 0;  // ClippedAtRightEdge: how many printed
  Paper paper = Paper::Letter;
  Typeface typeface = Typeface::Courier;  // of the page's first text
  bool operator==(const LayoutWarning&) const = default;
};

// The warnings of these pages, in page order: each page stands alone, so the pages may come in
// any number of calls. Every page that continues the one before gives one warning.
std::vector<LayoutWarning> FindLayoutWarnings(const std::vector<Page>& pages);

// One line per warning, each "PROGRAM: ..." ending in '\n' (without "PROGRAM: " when `program`
// is empty; an envelope's running onto a next page is told once, however many pages it runs
// onto), then for each paper and typeface warned about the settings file of examples/ that
// fits it (envelope papers only); empty without warnings.
std::string LayoutWarningLines(const std::vector<LayoutWarning>& warnings, std::string_view program);

// How a program names what the warnings are about, where "envelope 3" and examples/ are not
// enough: envelope-merge names the file, line and record of an envelope ("book.csv:14: record
// 13 (Anna Müller)"), and leaves out the hint of a settings file that is the one in use.
struct LayoutWarningNames {
  std::function<std::string(int envelope)> envelope;     // empty: "envelope N"
  std::function<bool(const std::string& file)> inUse;    // empty: none is
};

// The warnings of a whole run, gathered page by page as the pages come. However many lines a job
// clips or envelopes run over, what is kept stays small: the first kToldInFull of each kind are
// told in full, the rest counted and told as one line after them:
//   envelope-preview: ... and 4739933 more lines clipped at the right edge
class LayoutWarningTally {
 public:
  static constexpr std::size_t kToldInFull = 10;

  void Add(const Page& page);
  // Each warning of `page` told as of `envelope` (a port reading every envelope on its own).
  void Add(const Page& page, int envelope);
  // As LayoutWarningLines, with the count of the ones not told in full.
  std::string Lines(std::string_view program, const LayoutWarningNames& names = {}) const;
  bool Empty() const { return told_.empty(); }

 private:
  void Note(const LayoutWarning& warning);

  std::vector<LayoutWarning> told_;
  std::size_t moreSpilled_ = 0;  // envelopes running onto a next page, beyond those told
  std::size_t moreClipped_ = 0;  // clipped lines beyond those told
  std::size_t spilledTold_ = 0;
  std::size_t clippedTold_ = 0;
  int lastSpilled_ = 0;  // the envelope of the last such warning: its next pages say nothing new
  std::vector<std::pair<Paper, Typeface>> papers_;  // every paper and typeface warned about
};

// The settings file of examples/ that puts an address inside the address area of an envelope
// of this paper in this typeface ("examples/com10/ENV.DAT", "examples/com10/courier/ENV.DAT");
// empty for Letter and A4.
std::string FittingSettingsFile(Paper paper, Typeface typeface);

}  // namespace envelope::pcl
