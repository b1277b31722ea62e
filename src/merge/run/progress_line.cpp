#include "merge/run/progress_line.hpp"

#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "platform/write_all.hpp"

namespace envelope::merge {
namespace {

constexpr auto kInterval = std::chrono::milliseconds(100);
constexpr std::size_t kLongestName = 30;  // bytes of UTF-8

constexpr const char* kClearLine = "\r\x1B[K";

// A progress line is not worth a failure: one that cannot be written is left out.
void Put(const std::string& text) { (void)platform::WriteAllToFd(STDERR_FILENO, text.data(), text.size()); }

// At most kLongestName bytes, cut before a character, never inside one.
std::string Shortened(const std::string& name) {
  if (name.size() <= kLongestName) return name;
  std::size_t cut = kLongestName - 3;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return name.substr(0, cut) + "...";
}

}  // namespace

std::string ProgressText(std::size_t number, std::size_t total, const std::string& name, double rate) {
  std::string text = "envelope " + std::to_string(number) + " of " + std::to_string(total);
  if (!name.empty()) text += ", " + Shortened(name);
  if (rate > 0) {
    char figures[64];
    const double left = static_cast<double>(total - number + 1) / rate;
    std::snprintf(figures, sizeof figures, ", %.1f/s, %.0f s left", rate, std::ceil(left));
    text += figures;
  }
  return text;
}

ProgressLine::ProgressLine(bool shown, std::size_t total) : shown_(shown), total_(total) {}

void ProgressLine::Show(std::size_t number, const std::string& name, std::size_t completed) {
  if (!shown_) return;
  const auto now = Clock::now();
  if (onScreen_ && now - last_ < kInterval && number != total_) return;
  last_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double rate = completed > 0 && seconds > 0 ? static_cast<double>(completed) / seconds : 0;
  Put(kClearLine + ProgressText(number, total_, name, rate));
  onScreen_ = true;
}

void ProgressLine::ShowWaiting(std::size_t number, const std::string& name, const std::string& note) {
  if (!shown_) return;
  Put(kClearLine + ProgressText(number, total_, name, 0) + ": " + note);
  onScreen_ = true;
}

void ProgressLine::Clear() {
  if (!onScreen_) return;
  Put(kClearLine);
  onScreen_ = false;
}

}  // namespace envelope::merge
