#include "pcl/layout_warnings.hpp"

#include <algorithm>
#include <utility>

namespace envelope::pcl {
namespace {

Typeface FirstTypeface(const Page& page) {
  return page.runs.empty() ? Typeface::Courier : page.runs.front().font.typeface;
}

bool IsEnvelope(Paper paper) { return paper != Paper::Letter && paper != Paper::A4; }

}  // namespace

std::vector<LayoutWarning> FindLayoutWarnings(const std::vector<Page>& pages) {
  std::vector<LayoutWarning> found;
  for (const Page& page : pages) {
    const Typeface typeface = FirstTypeface(page);
    if (page.source.continued) {
      found.push_back({LayoutWarning::Kind::RunsOntoNextPage, page.source.envelope, page.source.firstLine, 0,
                       page.paper, typeface});
    }
    for (const ClippedLine& clipped : page.source.clipped) {
      found.push_back({LayoutWarning::Kind::ClippedAtRightEdge, page.source.envelope, clipped.line,
                       clipped.characters, page.paper, typeface});
    }
  }
  return found;
}

std::string LayoutWarningLines(const std::vector<LayoutWarning>& warnings, std::string_view program) {
  std::string text;
  std::vector<std::pair<Paper, Typeface>> papers;
  const std::string name = program.empty() ? std::string() : std::string(program) + ": ";
  const std::string prefix = name + "envelope ";
  std::vector<int> spilled;  // the envelopes whose running onto a next page is told
  for (const LayoutWarning& w : warnings) {
    if (w.kind == LayoutWarning::Kind::RunsOntoNextPage) {
      // Once an envelope: a third page of it says nothing new.
      if (std::find(spilled.begin(), spilled.end(), w.envelope) != spilled.end()) continue;
      spilled.push_back(w.envelope);
    }
    text += prefix + std::to_string(w.envelope);
    if (w.kind == LayoutWarning::Kind::RunsOntoNextPage) {
      text += " runs onto a second page of " + std::string(SizeOf(w.paper).name) + " (line " +
              std::to_string(w.line) + ")\n";
    } else {
      text += " line " + std::to_string(w.line) + " is clipped at the right edge after " +
              std::to_string(w.characters) + (w.characters == 1 ? " character\n" : " characters\n");
    }
    const std::pair<Paper, Typeface> key{w.paper, w.typeface};
    if (std::find(papers.begin(), papers.end(), key) == papers.end()) papers.push_back(key);
  }
  for (const auto& [paper, typeface] : papers) {
    const std::string file = FittingSettingsFile(paper, typeface);
    if (file.empty()) continue;
    text += name + "settings that fit " + SizeOf(paper).name + " with " +
            (typeface == Typeface::CgTimes ? "CG Times" : "Courier") + ": " + file + "\n";
  }
  return text;
}

std::string FittingSettingsFile(Paper paper, Typeface typeface) {
  if (!IsEnvelope(paper)) return {};
  return std::string("examples/") + SizeOf(paper).name + (typeface == Typeface::Courier ? "/courier" : "") +
         "/ENV.DAT";
}

}  // namespace envelope::pcl
