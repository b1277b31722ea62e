#include "pcl/layout_warnings.hpp"

#include <algorithm>
#include <utility>

namespace envelope::pcl {
namespace {

Typeface FirstTypeface(const Page& page) {
  return page.runs.empty() ? Typeface::Courier : page.runs.front().font.typeface;
}

bool IsEnvelope(Paper paper) { return paper != Paper::Letter && paper != Paper::A4; }

// Hands each warning of `page` to `take`, told as of `envelope`.
template <typename Take>
void EachWarning(const Page& page, int envelope, Take&& take) {
  const Typeface typeface = FirstTypeface(page);
  if (page.source.continued) {
    take(LayoutWarning{LayoutWarning::Kind::RunsOntoNextPage, envelope, page.source.firstLine, 0, page.paper, typeface});
  }
  for (const ClippedLine& clipped : page.source.clipped) {
    take(LayoutWarning{LayoutWarning::Kind::ClippedAtRightEdge, envelope, clipped.line, clipped.characters, page.paper,
                       typeface});
  }
}

void AddPaper(std::vector<std::pair<Paper, Typeface>>& papers, const LayoutWarning& w) {
  const std::pair<Paper, Typeface> key{w.paper, w.typeface};
  if (std::find(papers.begin(), papers.end(), key) == papers.end()) papers.push_back(key);
}

std::string Prefix(std::string_view program) { return program.empty() ? std::string() : std::string(program) + ": "; }

std::string Sentence(const LayoutWarning& w, const std::string& name, const LayoutWarningNames& names = {}) {
  std::string text = name + (names.envelope ? names.envelope(w.envelope) : "envelope " + std::to_string(w.envelope));
  if (w.kind == LayoutWarning::Kind::RunsOntoNextPage) {
    return text + " runs onto a second page of " + SizeOf(w.paper).name + " (line " + std::to_string(w.line) + ")\n";
  }
  return text + " line " + std::to_string(w.line) + " is clipped at the right edge after " +
         std::to_string(w.characters) + (w.characters == 1 ? " character\n" : " characters\n");
}

std::string SettingsLines(const std::vector<std::pair<Paper, Typeface>>& papers, const std::string& name,
                          const LayoutWarningNames& names = {}) {
  std::string text;
  for (const auto& [paper, typeface] : papers) {
    const std::string file = FittingSettingsFile(paper, typeface);
    if (file.empty() || (names.inUse && names.inUse(file))) continue;  // no help in what is used
    text += name + "settings that fit " + SizeOf(paper).name + " with " +
            (typeface == Typeface::CgTimes ? "CG Times" : "Courier") + ": " + file + "\n";
  }
  return text;
}

}  // namespace

std::vector<LayoutWarning> FindLayoutWarnings(const std::vector<Page>& pages) {
  std::vector<LayoutWarning> found;
  for (const Page& page : pages) {
    EachWarning(page, page.source.envelope, [&found](const LayoutWarning& w) { found.push_back(w); });
  }
  return found;
}

std::string LayoutWarningLines(const std::vector<LayoutWarning>& warnings, std::string_view program) {
  std::string text;
  std::vector<std::pair<Paper, Typeface>> papers;
  const std::string name = Prefix(program);
  std::vector<int> spilled;  // the envelopes whose running onto a next page is told
  for (const LayoutWarning& w : warnings) {
    if (w.kind == LayoutWarning::Kind::RunsOntoNextPage) {
      // Once an envelope: a third page of it says nothing new.
      if (std::find(spilled.begin(), spilled.end(), w.envelope) != spilled.end()) continue;
      spilled.push_back(w.envelope);
    }
    text += Sentence(w, name);
    AddPaper(papers, w);
  }
  return text + SettingsLines(papers, name);
}

void LayoutWarningTally::Add(const Page& page) { Add(page, page.source.envelope); }

void LayoutWarningTally::Add(const Page& page, int envelope) {
  EachWarning(page, envelope, [this](const LayoutWarning& w) { Note(w); });
  moreClipped_ += page.source.moreClipped;
  if (page.source.moreClipped > 0) {
    AddPaper(papers_, {LayoutWarning::Kind::ClippedAtRightEdge, envelope, 0, 0, page.paper, FirstTypeface(page)});
  }
}

// An envelope's pages come one after another: its running onto the next page is told once.
void LayoutWarningTally::Note(const LayoutWarning& w) {
  const bool spill = w.kind == LayoutWarning::Kind::RunsOntoNextPage;
  if (spill) {
    if (w.envelope == lastSpilled_) return;
    lastSpilled_ = w.envelope;
  }
  AddPaper(papers_, w);
  std::size_t& told = spill ? spilledTold_ : clippedTold_;
  if (told == kToldInFull) {
    ++(spill ? moreSpilled_ : moreClipped_);
    return;
  }
  ++told;
  told_.push_back(w);
}

std::string LayoutWarningTally::Lines(std::string_view program, const LayoutWarningNames& names) const {
  const std::string name = Prefix(program);
  std::string text;
  for (const LayoutWarning& w : told_) text += Sentence(w, name, names);
  if (moreSpilled_ > 0) {
    text += name + "... and " + std::to_string(moreSpilled_) +
            (moreSpilled_ == 1 ? " more envelope runs" : " more envelopes run") + " onto a second page\n";
  }
  if (moreClipped_ > 0) {
    text += name + "... and " + std::to_string(moreClipped_) + (moreClipped_ == 1 ? " more line" : " more lines") +
            " clipped at the right edge\n";
  }
  return text + SettingsLines(papers_, name, names);
}

std::string FittingSettingsFile(Paper paper, Typeface typeface) {
  if (!IsEnvelope(paper)) return {};
  return std::string("examples/") + SizeOf(paper).name + (typeface == Typeface::Courier ? "/courier" : "") +
         "/ENV.DAT";
}

}  // namespace envelope::pcl
