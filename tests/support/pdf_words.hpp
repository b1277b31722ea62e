// The words of a PDF file as pdftotext (poppler-utils) reads them back, with their boxes in
// points from the page's top-left corner. Tests that call it need pdftotext installed.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace envelope::test::pdf_words {

inline constexpr const char* kPdftotextMissing =
    "pdftotext is not installed: these tests read PDF text back with it (Debian poppler-utils, "
    "make deps-test installs it)";

inline bool PdftotextInstalled() { return std::system("pdftotext -v >/dev/null 2>&1") == 0; }

struct Word {
  int page = 0;  // 1-based
  std::string text;
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

struct PageBox {
  double width = 0, height = 0;
};

struct Document {
  std::vector<PageBox> pages;
  std::vector<Word> words;
  const Word* Find(const std::string& text, int page = 0) const {
    for (const Word& w : words) {
      if (w.text == text && (page == 0 || w.page == page)) return &w;
    }
    return nullptr;
  }
};

namespace detail {

inline double Attribute(const std::string& tag, const char* name) {
  const std::string key = std::string(" ") + name + "=\"";
  const auto at = tag.find(key);
  if (at == std::string::npos) return -1;
  return std::stod(tag.substr(at + key.size()));
}

inline std::string Unescape(std::string text) {
  const std::pair<const char*, const char*> entities[] = {{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, plain] : entities) {
    for (auto at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1)) {
      text.replace(at, std::string(entity).size(), plain);
    }
  }
  return text;
}

}  // namespace detail

// pdftotext -bbox of `pdfPath`; an empty document when it cannot run.
inline Document ReadWords(const std::string& pdfPath) {
  Document doc;
  const std::string command = "pdftotext -bbox '" + pdfPath + "' - 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return doc;
  std::string html;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) html.append(buffer, n);
  pclose(pipe);
  std::size_t at = 0;
  while ((at = html.find('<', at)) != std::string::npos) {
    const auto end = html.find('>', at);
    if (end == std::string::npos) break;
    const std::string tag = html.substr(at, end - at + 1);
    if (tag.rfind("<page ", 0) == 0) {
      doc.pages.push_back({detail::Attribute(tag, "width"), detail::Attribute(tag, "height")});
    } else if (tag.rfind("<word ", 0) == 0) {
      const auto close = html.find("</word>", end);
      if (close == std::string::npos) break;
      doc.words.push_back({static_cast<int>(doc.pages.size()), detail::Unescape(html.substr(end + 1, close - end - 1)),
                           detail::Attribute(tag, "xMin"), detail::Attribute(tag, "yMin"),
                           detail::Attribute(tag, "xMax"), detail::Attribute(tag, "yMax")});
    }
    at = end + 1;
  }
  return doc;
}

}  // namespace envelope::test::pdf_words
